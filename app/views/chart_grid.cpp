/*
 * Turns a layout id into chart panes on a grid, where one pane may fill the grid or leave it as a
 * full-screen window. A new layout or loaded settings go through buildLayout, which tells the
 * trace list how many charts there are, reads back their kinds and replaces the panes. A change of
 * traces replaces them only if a chart of the layout needs another kind. Placement is left to
 * layoutChartGrid, which works from maximizedSlot_ and fullscreenPane_ and ends by asking for the
 * present sweep.
 */
#include "app/views/chart_grid.h"

#include "app/charts/chart_pane.h"
#include "app/ui/translate.h"
#include "app/views/chart_layouts.h"
#include "app/views/trace_list.h"
#include "core/settings/settings.h"

#include <QEvent>
#include <QGridLayout>
#include <QShortcut>

#include <utility>

namespace {

constexpr int kGridGapPx = 8;

} // namespace

ChartGrid::ChartGrid(TraceList& traces, DisplayOptions& options, const Memories& memories, const References& references,
                     Markers& markers, const Limits& limits, QWidget* parent)
    : QWidget(parent)
    , traces_(traces)
    , link_(traces, options, memories, references, markers, limits)
    , grid_(new QGridLayout(this))
    , escShortcut_(new QShortcut(Qt::Key_Escape, this))
{
    grid_->setContentsMargins(kGridGapPx, kGridGapPx, kGridGapPx, kGridGapPx);
    grid_->setSpacing(kGridGapPx);

    // A full-screen pane is a window of its own, where a shortcut bound to the grid's window would
    // not fire.
    escShortcut_->setContext(Qt::ApplicationShortcut);
    // Enabled just while a pane is full screen, so that Escape keeps its usual meaning elsewhere.
    escShortcut_->setEnabled(false);
    connect(escShortcut_, &QShortcut::activated, this, &ChartGrid::leavePaneFullscreen);

    connect(&traces, &TraceList::changed, this, [this] {
        if (updateChartKinds())
            rebuildChartPanes();
    });
    // Nobody outside can be connected yet, so the signals sent from here are not heard.
    // DisplayRefresh draws once by itself when it is constructed.
    buildLayout(displayLayout_);
}

QList<ChartPane*> ChartGrid::shownPanes() const
{
    // isHidden looks at the pane's own state, so panes count as shown even before the main window
    // is visible.
    QList<ChartPane*> shown = panes_;
    shown.removeIf([](const ChartPane* pane) { return pane->isHidden(); });
    return shown;
}

void ChartGrid::setDisplayLayout(int layout)
{
    buildLayout(layout);
    updateFastPaint();
    emit layoutChanged();
}

void ChartGrid::setMaximizedSlot(int slot)
{
    // A slot that the layout lacks is turned into −1 by layoutChartGrid.
    maximizedSlot_ = slot;
    layoutChartGrid();
}

void ChartGrid::toggleMaximizedSlot(int slot)
{
    // Placing again also releases the button of a request that is ignored.
    if (fullscreenPane_)
        layoutChartGrid();
    else
        setMaximizedSlot(slot == maximizedSlot_ ? -1 : slot);
}

void ChartGrid::showPaneFullscreen(ChartPane* pane)
{
    // As a window it stays our child, so that it follows the language and cannot outlive the main window.
    fullscreenPane_ = pane;
    grid_->removeWidget(pane);
    pane->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setTranslatedTitle(pane, "Quarlyn chart");
    pane->setFullscreen(true);
    pane->installEventFilter(this);
    pane->move(window()->geometry().topLeft()); // chooses the screen
    pane->showFullScreen();
    pane->setFocus();
    escShortcut_->setEnabled(true);
}

void ChartGrid::leavePaneFullscreen()
{
    // Cleared first, so that layoutChartGrid no longer skips this pane and a second call, such as
    // a queued one after Escape, does nothing.
    ChartPane* pane = std::exchange(fullscreenPane_, nullptr);
    if (!pane)
        return;
    pane->removeEventFilter(this);
    pane->hide();
    pane->setWindowState(Qt::WindowNoState);
    // Changing the flags makes the pane a child widget again and leaves it hidden; layoutChartGrid
    // puts it back in the grid and shows it.
    pane->setWindowFlags(Qt::Widget);
    pane->setFullscreen(false);
    escShortcut_->setEnabled(false);
    layoutChartGrid();
    pane->setFocus();
}

// Catches a full-screen pane being closed by the window system rather than by Escape or its
// button. The close itself goes on as usual.
bool ChartGrid::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving destroys the native window, which is still busy closing.
    if (watched == fullscreenPane_ && event->type() == QEvent::Close)
        QMetaObject::invokeMethod(this, &ChartGrid::leavePaneFullscreen, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void ChartGrid::setContinuous(bool on)
{
    continuous_ = on;
    updateFastPaint();
}

void ChartGrid::updateFastPaint()
{
    fastPaint_ = continuous_ && !fullscreenPane_;
    for (ChartPane* pane : std::as_const(panes_))
        pane->setFastPaint(fastPaint_);
}

void ChartGrid::refreshStyle()
{
    for (ChartPane* pane : std::as_const(panes_))
        pane->refreshStyle();
}

void ChartGrid::collectSettings(Settings& settings) const
{
    settings.slotArr = slotArr_;
    settings.layout = displayLayout_;
}

void ChartGrid::applySettings(const Settings& settings)
{
    // Kinds of slots within the layout are overwritten from the traces in buildLayout; the loaded
    // ones last only for the slots beyond it.
    slotArr_ = settings.slotArr;
    buildLayout(settings.layout);
}

void ChartGrid::buildLayout(int layout)
{
    // Stored before the trace list is told, because its `changed` signal leads to
    // updateChartKinds, which reads the layout from here.
    displayLayout_ = clampedLayout(layout);
    traces_.setChartCount(chartLayout(layout).paneCount());
    updateChartKinds();
    rebuildChartPanes();
}

/// True when a chart of the layout needs another kind of pane.
bool ChartGrid::updateChartKinds()
{
    const auto before = slotArr_;
    for (int slot = 0; slot < chartLayout(displayLayout_).paneCount(); ++slot)
        slotArr_.at(slot) = traces_.chartKind(slot);
    return slotArr_ != before;
}

void ChartGrid::rebuildChartPanes()
{
    // Must come before the panes go, or fullscreenPane_ would point to a deleted one.
    leavePaneFullscreen();
    for (ChartPane* pane : std::exchange(panes_, {})) {
        grid_->removeWidget(pane);
        pane->hide();
        // Deferred, since a signal from the pane itself may have led here.
        pane->deleteLater();
    }
    for (int slot = 0; slot < chartLayout(displayLayout_).paneCount(); ++slot)
        panes_.append(createPane(slot));
    layoutChartGrid();
    emit panesRebuilt();
}

ChartPane* ChartGrid::createPane(int slot)
{
    // A rectangular chart with Smith overlay is a rectangular pane too; the overlay is switched on
    // below.
    const bool smith = chartKind(slot) == ChartKind::Smith;
    const QString title = QString("%1 · C%2").arg(smith ? "S11 SMITH" : "S11 / S21").arg(slot + 1);
    auto* pane = new ChartPane(smith ? ChartPane::Kind::Smith : ChartPane::Kind::Rectangular, title, this);
    pane->setSlot(slot);
    pane->setChartNumber(slot + 1);
    if (chartKind(slot) == ChartKind::RectangularSmith)
        pane->setSmithOverlay(true);
    pane->setFastPaint(fastPaint_);
    link_.attach(pane);

    connect(pane, &ChartPane::displayPanelRequested, this, &ChartGrid::displayPanelRequested);
    connect(pane, &ChartPane::maximizeToggled, this, [this, slot] { toggleMaximizedSlot(slot); });
    connect(pane, &ChartPane::fullscreenToggled, this, [this, pane] {
        if (fullscreenPane_)
            leavePaneFullscreen();
        else
            showPaneFullscreen(pane);
    });
    return pane;
}

void ChartGrid::layoutChartGrid()
{
    // After a change to a smaller layout the maximised slot may be gone: slot 3 is dropped when
    // two panes remain.
    if (maximizedSlot_ < 0 || maximizedSlot_ >= panes_.size())
        maximizedSlot_ = -1;
    const bool maximized = maximizedSlot_ >= 0;
    // Layout 0 has a single cell, which a maximised pane borrows. With slot 2 maximised in the 2x2
    // layout, that pane takes cell 0 and the others are hidden.
    const ChartLayoutInfo& layout = chartLayout(maximized ? 0 : displayLayout_);

    for (ChartPane* pane : std::as_const(panes_)) {
        pane->setMaximized(pane->slot() == maximizedSlot_);
        if (pane == fullscreenPane_)
            continue;
        grid_->removeWidget(pane);
        const bool shown = !maximized || pane->slot() == maximizedSlot_;
        if (shown) {
            const ChartCell& cell = layout.cells.at(maximized ? 0 : pane->slot());
            grid_->addWidget(pane, cell.row, cell.column, cell.rowSpan, cell.columnSpan);
        }
        pane->setVisible(shown);
    }
    // The grid layout remembers stretch even for empty lines, so an unused second row or column is
    // set back to 0 or it would still take up room.
    for (const int line : {0, 1}) {
        grid_->setRowStretch(line, line < layout.rowCount() ? 1 : 0);
        grid_->setColumnStretch(line, line < layout.columnCount() ? 1 : 0);
    }
    emit sweepNeeded();
}
