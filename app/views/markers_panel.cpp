/*
 * Builds the marker controls and keeps them in step with Markers, which holds the state. The
 * constructor creates the widgets from top to bottom and connects them, and only then subscribes
 * to Markers::changed and syncs once, since syncing reads the widget members. Edits go to Markers,
 * and its changed signal brings the refresh, so apart from one flag for double clicks the panel
 * keeps no marker state of its own. A refresh must not set off the edit handlers, or showing a
 * state would count as changing it.
 */
#include "app/views/markers_panel.h"

#include "app/ui/literal_text.h"
#include "app/ui/named.h"
#include "app/ui/translate.h"
#include "app/views/marker_table.h"
#include "app/views/markers.h"
#include "app/views/trace_list.h"
#include "core/base/formatting.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

constexpr int kWideToolHeightPx = 26;
constexpr int kStepButtonPx = 24;
constexpr int kLeastSearchComboPx = 90;
constexpr char kDimmedStyle[] = "color:#707078;";

struct OperationButton
{
    MarkerOperation operation;
    const char* text;
    const char* toolTip;
    // Width in cells of the two-column grid in addOperations. The widths in a row must add up to
    // 2, or a wide button would start in the second column and reach past the grid's edge.
    int columns;
};

constexpr OperationButton kOperationButtons[] = {
    {MarkerOperation::ToStart, "To start", "Set the sweep start to this marker", 1},
    {MarkerOperation::ToStop, "To stop", "Set the sweep stop to this marker", 1},
    {MarkerOperation::ToCentre, "To centre", "Centre the sweep on this marker", 1},
    {MarkerOperation::ToSpan, "To span", "Span between this marker and the delta reference (or the centre)", 1},
    {MarkerOperation::ToDelay, "To delay", "Add the group delay at the marker to the electrical delay", 2},
};

QToolButton* makeWideTool(const QString& english, const QString& toolTip = {})
{
    QToolButton* button = makePanelTool(english, toolTip);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumHeight(kWideToolHeightPx);
    return button;
}

QComboBox* makeTrackingCombo()
{
    return makeCombo({{"No tracking", MarkerSearch::None},
                      {"Max", MarkerSearch::Max},
                      {"Min", MarkerSearch::Min},
                      {"Peak ◀", MarkerSearch::PeakLeft},
                      {"Peak ▶", MarkerSearch::PeakRight},
                      {"Valley ◀", MarkerSearch::ValleyLeft},
                      {"Valley ▶", MarkerSearch::ValleyRight}});
}

QComboBox* makeSearchKindCombo()
{
    return makeCombo({{"Max", MarkerSearch::Max},
                      {"Min", MarkerSearch::Min},
                      {"Peak left", MarkerSearch::PeakLeft},
                      {"Peak right", MarkerSearch::PeakRight},
                      {"Valley left", MarkerSearch::ValleyLeft},
                      {"Valley right", MarkerSearch::ValleyRight}});
}

} // namespace

MarkersPanel::MarkersPanel(Markers& markers, const TraceList& traces, const MarkerTable& table, Stimulus& stimulus,
                           SweepControl& sweeps, CalibrationState& calibration, QWidget* window)
    : PanelWindow("Markers", window)
    , markers_(markers)
    , traces_(traces)
    , operations_(markers, traces, stimulus, sweeps, calibration)
{
    addMarkerButtons();
    markerEnabledCheck_ = form().add(named("markerEnabledCheck", makeCheckBox("Enabled")));
    connect(markerEnabledCheck_, &QCheckBox::toggled, &markers, &Markers::setSelectedOn);
    addFrequencyRow();
    addSearchControls();
    addSummary(table);
    addOperations();
    form().addStretch();

    connect(&markers, &Markers::changed, this, &MarkersPanel::syncMarkerControls);
    syncMarkerControls();
}

bool MarkersPanel::eventFilter(QObject* watched, QEvent* event)
{
    // A double click flips the state that the marker had before the first press: if it was on it
    // goes off, otherwise on. That press has already selected the marker, so its present state is
    // no guide. Returning true also keeps the button from handling the double click as another
    // press, which would overwrite the saved flag.
    if (event->type() == QEvent::MouseButtonDblClick && markerButtons_.contains(watched)) {
        markers_.setMarkerEnabled(static_cast<int>(markerButtons_.indexOf(watched)), !markerPressWasOn_);
        return true;
    }
    return PanelWindow::eventFilter(watched, event);
}

void MarkersPanel::addMarkerButtons()
{
    QList<RowItem> row;
    for (int i = 0; i < kMarkerCount; ++i) {
        QToolButton* button = makeWideTool({});
        setTranslatedToolTip(button, "Marker {0}", {QString::number(i + 1)});
        button->setCheckable(true);
        button->installEventFilter(this);
        connect(button, &QToolButton::pressed, this, [this, i] {
            // Saved before selectMarker runs, so that whatever selecting does to the marker cannot
            // alter the flag.
            markerPressWasOn_ = markers_.markers().at(i).on;
            markers_.selectMarker(i);
        });
        // Clicking the button of the marker already selected would uncheck it; the sync checks it
        // again even if Markers has nothing to report.
        connect(button, &QToolButton::clicked, this, &MarkersPanel::syncMarkerButtons); // the click has toggled it
        markerButtons_.append(button);
        row.append({button, 1});
    }
    form().addRow(row, 3);
}

void MarkersPanel::addFrequencyRow()
{
    markerFreqEdit_ = named("markerFreqEdit", new QLineEdit);
    markerFreqEdit_->setPlaceholderText("433M / 100MHz");
    setTranslatedToolTip(markerFreqEdit_, "Marker frequency: digits in MHz, or a kHz/MHz/GHz suffix");
    connect(markerFreqEdit_, &QLineEdit::editingFinished, this, &MarkersPanel::applyMarkerFrequency);

    const auto stepButton = [this](const QString& text, const QString& toolTip, int direction) {
        QToolButton* button = makePanelTool(text, toolTip);
        button->setMinimumSize(kStepButtonPx, kStepButtonPx);
        connect(button, &QToolButton::clicked, this, [this, direction] { markers_.stepMarker(direction); });
        return button;
    };
    form().addRow({makeLabel("Frequency"),
                   {markerFreqEdit_, 1},
                   stepButton("◀", "Move the marker one sweep point down", -1),
                   stepButton("▶", "Move the marker one sweep point up", 1)},
                  4);
}

void MarkersPanel::addSearchControls()
{
    FormGrid grid = form().addGrid(6, 4);
    grid.layout()->setColumnMinimumWidth(0, 76);
    grid.layout()->setColumnStretch(1, 1);
    markerTraceCombo_ = grid.add("Search on", named("markerTraceCombo", makeCombo()));
    trackingCombo_ = grid.add("Tracking", named("trackingCombo", makeTrackingCombo()));
    connect(markerTraceCombo_, &QComboBox::currentIndexChanged, this,
            [this] { markers_.setTrace(comboValue(markerTraceCombo_)); });
    connect(trackingCombo_, &QComboBox::currentIndexChanged, this,
            [this] { markers_.setTracking(comboValue<MarkerSearch>(trackingCombo_)); });

    QComboBox* searchKindCombo = named("searchKindCombo", makeSearchKindCombo());
    searchKindCombo->setMinimumWidth(kLeastSearchComboPx); // it gives way to long translations of the buttons
    QPushButton* searchButton = makeButton("Search");
    deltaRefButton_ =
        named("deltaRefButton", makeToggleButton("Δ ref", "Show every marker relative to the Δ reference"));
    QPushButton* allOffButton = makeButton("All off");
    form().addRow({{searchKindCombo, 1}, searchButton, deltaRefButton_, allOffButton}, 4);
    connect(searchButton, &QPushButton::clicked, this,
            [this, searchKindCombo] { markers_.searchMarker(comboValue<MarkerSearch>(searchKindCombo)); });
    connect(deltaRefButton_, &QPushButton::toggled, &markers_, &Markers::toggleDelta);
    connect(allOffButton, &QPushButton::clicked, &markers_, &Markers::clearMarkers);
}

void MarkersPanel::addSummary(const MarkerTable& table)
{
    QLabel* summary = form().add(named("markerSummary", new QLabel));
    summary->setTextFormat(Qt::RichText);
    summary->setWordWrap(true);
    summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    summary->setMinimumHeight(46);
    // The label is the context of the connection, so updates end when it is destroyed. It stays
    // empty until the table first emits refreshed.
    connect(&table, &MarkerTable::refreshed, summary, [summary, &table] { summary->setText(table.summary()); });
}

void MarkersPanel::addOperations()
{
    form().addLabel("Operations", LabelStyle::SubHeader);
    QGridLayout* grid = form().addGrid(3, 3).layout();
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    int cell = 0;
    // Cells are counted row by row: the first four buttons take cells 0 to 3 in rows 0 and 1, and
    // the last, two columns wide, starts at cell 4, which is row 2, column 0.
    for (const OperationButton& entry : kOperationButtons) {
        QToolButton* button = makeWideTool(entry.text, entry.toolTip);
        grid->addWidget(button, cell / 2, cell % 2, 1, entry.columns);
        cell += entry.columns;
        // The captured reference points into kOperationButtons, which has static storage, so it
        // stays valid after the loop.
        connect(button, &QToolButton::clicked, this, [this, &entry] { operations_.markerOperation(entry.operation); });
    }
}

/// Only what the user has changed counts: the text as shown is rounded, and applying it would end the tracking.
void MarkersPanel::applyMarkerFrequency()
{
    const std::optional<double> hz = parseMarkerFrequency(markerFreqEdit_->text());
    if (markerFreqEdit_->isModified() && hz) {
        // Cleared first because placing the marker can lead to syncMarkerControls, which leaves a
        // focused, modified field alone. After Enter the field still has the focus and would keep
        // the typed text instead of the formatted frequency.
        markerFreqEdit_->setModified(false);
        markers_.placeMarkerAt(*hz);
    } else {
        // Text that cannot be parsed stays for correction after Enter, while the field has the
        // focus. Once the focus is lost, the marker's own frequency replaces it.
        syncMarkerControls();
    }
}

void MarkersPanel::syncMarkerControls()
{
    syncMarkerButtons();
    const Marker& marker = markers_.selected();
    QList<ComboItem> traces;
    // Each item carries the trace index, not its row: with traces 0 and 2 shown, the second row
    // stands for trace 2.
    for (const int index : traces_.shownTraces())
        traces.append({traceTitle(index, traces_.traces().at(index)), index});
    syncComboItems(markerTraceCombo_, traces, marker.trace);
    setQuietly(markerEnabledCheck_, marker.on);
    setQuietly(trackingCombo_, marker.tracking);
    setQuietly(deltaRefButton_, markers_.selectedMarker() == markers_.deltaRef());

    // Text being typed must survive a refresh caused by something else. Otherwise setText runs
    // only on a real difference, because it moves the cursor, drops the selection and clears the
    // modified flag. A marker that is off shows an empty field.
    const bool typing = markerFreqEdit_->hasFocus() && markerFreqEdit_->isModified();
    if (const QString text = marker.on ? formatFrequency(marker.freq, 6) : QString();
        !typing && text != markerFreqEdit_->text()) {
        markerFreqEdit_->setText(text);
    }
}

void MarkersPanel::syncMarkerButtons()
{
    for (int i = 0; i < kMarkerCount; ++i) {
        QToolButton* button = markerButtons_.at(i);
        // Index 2 reads M3, or Δ3 while that marker is the delta reference.
        setLiteralText(button, QString(i == markers_.deltaRef() ? "Δ%1" : "M%1").arg(i + 1));
        // setChecked does not emit clicked, so this cannot call the method again through the
        // button's own connection.
        button->setChecked(i == markers_.selectedMarker());
        // Setting a style sheet makes Qt style the widget again, so it is done only when the text
        // differs.
        if (const QString style = markers_.markers().at(i).on ? "" : kDimmedStyle; style != button->styleSheet())
            button->setStyleSheet(style);
    }
}
