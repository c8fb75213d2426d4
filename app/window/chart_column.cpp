/*
 * Arranges the charts, the markers and analysis readouts and the log in a vertical splitter, with
 * the readouts side by side in a splitter of their own. Readouts and log sit in panel hosts that
 * can float; when a readout floats or docks, fitReadoutArea decides whether the area is still
 * needed. fillingHost_ names the readout that has the area to itself, or is null when they share
 * it.
 */
#include "app/window/chart_column.h"

#include "app/ui/named.h"
#include "app/ui/panel_host.h"
#include "app/ui/theme.h"
#include "app/ui/translate.h"
#include "app/window/log_view.h"

namespace {

constexpr int kMinReadoutHeightPx = 120;
constexpr int kMinLogHeightPx = 100;
constexpr int kMarkersShare = 3;
constexpr int kAnalysisShare = 2;

void addPart(QSplitter* splitter, QWidget* part, int stretch)
{
    splitter->addWidget(part);
    // The index is that of the part just added at the end.
    splitter->setStretchFactor(splitter->count() - 1, stretch);
}

void toggleFloating(PanelHost* host)
{
    // Showing it first lets a hidden log be floated.
    host->show();
    host->setFloating(!host->isFloating());
}

} // namespace

ChartColumn::ChartColumn(QWidget* charts, QWidget* markerTable, QWidget* analysisView, QWidget* parent)
    : QSplitter(Qt::Vertical, parent)
    , markersHost_(named("markersHost", new PanelHost("Markers", markerTable)))
    , analysisHost_(named("analysisHost", new PanelHost("Analysis", analysisView)))
    , logHost_(named("logHost", new PanelHost("Log", new LogView)))
    , readoutSplit_(named("readoutSplit", new QSplitter(Qt::Horizontal)))
{
    for (PanelHost* host : hosts()) {
        host->setAnchor(charts);
        connect(host, &PanelHost::floatingChanged, this, &ChartColumn::arrangementChanged);
    }
    for (PanelHost* host : {markersHost_, analysisHost_}) {
        host->setMinimumHeight(kMinReadoutHeightPx);
        host->setExpandable(true);
        connect(host, &PanelHost::floatingChanged, this, &ChartColumn::fitReadoutArea);
        // The host is captured by value, as the loop variable is gone when the signal comes.
        connect(host, &PanelHost::expandRequested, this, [this, host] { toggleFilling(host); });
    }
    logHost_->setMinimumHeight(kMinLogHeightPx);
    logHost_->setClosable(true);
    connect(logHost_, &PanelHost::closed, this, &ChartColumn::logClosed);

    addPart(readoutSplit_, markersHost_, kMarkersShare);
    addPart(readoutSplit_, analysisHost_, kAnalysisShare);
    readoutSplit_->setChildrenCollapsible(false);
    readoutSplit_->setSizes({600, 400});

    setObjectName("chartSplit");
    // Only the charts stretch, so extra height goes to them.
    addPart(this, charts, 1);
    addPart(this, readoutSplit_, 0);
    addPart(this, logHost_, 0);
    setChildrenCollapsible(false);
    setSizes({560, 170, 180});
    logHost_->hide();
    restyle();
}

ChartColumn::~ChartColumn()
{
    dockFloatingPanels(); // nothing else would delete them
}

void ChartColumn::setLogVisible(bool on)
{
    logHost_->setVisible(on);
    if (on && logHost_->isFloating())
        logHost_->raise();
}

void ChartColumn::toggleMarkersFloating()
{
    toggleFloating(markersHost_);
}

void ChartColumn::toggleLogFloating()
{
    toggleFloating(logHost_);
}

void ChartColumn::dockFloatingPanels()
{
    for (PanelHost* host : hosts())
        host->setFloating(false);
}

void ChartColumn::retranslateFloatingPanels()
{
    for (PanelHost* host : hosts()) {
        if (host->isFloating())
            retranslateWidgets(host);
    }
}

void ChartColumn::restyle()
{
    markersHost_->restyle();
    analysisHost_->setColors(themePalette().plotBg, themePalette().plotText);
    logHost_->restyle();
}

void ChartColumn::toggleFilling(PanelHost* host)
{
    // Asking again for the host that fills the area ends the filling.
    fillingHost_ = fillingHost_ == host ? nullptr : host;
    for (PanelHost* readout : {markersHost_, analysisHost_}) {
        // The other readout is hidden unless it floats, as it then takes no room here.
        readout->setVisible(!fillingHost_ || readout == fillingHost_ || readout->isFloating());
        readout->setExpanded(readout == fillingHost_);
    }
    if (!fillingHost_) {
        const int width = readoutSplit_->width();
        constexpr int kShares = kMarkersShare + kAnalysisShare;
        // Multiplying comes before dividing, because 3 / 5 is 0 in whole numbers: a width of 1000
        // gives 600 and 400.
        readoutSplit_->setSizes({width * kMarkersShare / kShares, width * kAnalysisShare / kShares});
    }
    emit arrangementChanged();
}

/// The charts take the area over while nothing is shown in it.
void ChartColumn::fitReadoutArea()
{
    // isHidden() tells of the host itself. isVisible() would also be false while the area around
    // it is hidden, and the area would then stay hidden when a panel docks again.
    const auto inArea = [](const PanelHost* host) { return !host->isFloating() && !host->isHidden(); };
    readoutSplit_->setVisible(inArea(markersHost_) || inArea(analysisHost_));
}
