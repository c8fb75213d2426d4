/*
 * Builds the buttons that capture standards and those that apply, discard or reset, and derives
 * their look from CalibrationState. A click only calls the state; the widgets are not changed
 * there but in showState(), which runs on each changed signal. showState() reads everything afresh
 * from the summary, so it can be called at any time once the widgets exist.
 */
#include "app/calibration/standards_section.h"

#include "app/calibration/calibration_state.h"
#include "app/ui/literal_text.h"
#include "app/ui/named.h"
#include "app/ui/translate.h"

#include <QLabel>

namespace {

constexpr int kButtonSpacingPx = 3;

} // namespace

StandardsSection::StandardsSection(CalibrationState& calibration)
    : calibration_(calibration)
{
    // Both builders must run before showState(), which uses the pointers and the button map that
    // they fill.
    addStandards();
    addStagingButtons();
    connect(&calibration, &CalibrationState::changed, this, &StandardsSection::showState);
    // The ticks and the status text are composed in showState(), so a change of language has to
    // run it again.
    onRetranslate(this, [this] { showState(); });
    showState();
}

void StandardsSection::setTwoPort(bool twoPort)
{
    port2CalGroup_->setVisible(twoPort);
}

RowItem StandardsSection::standardButton(StandardIndex standard, const QString& name, const QString& english,
                                         const QString& toolTip)
{
    QPushButton* made = button(
        name, english, [this, standard] { calibration_.captureStandard(standard); }, toolTip);
    made->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Registered so that showState() can tick and disable it; a button left out of the map would
    // stay enabled during a capture.
    standardButtons_.insert(standard, made);
    return {made, 1};
}

void StandardsSection::addStandards()
{
    using enum StandardIndex;
    form().addLabel("Port 1", LabelStyle::GroupHead);
    form().addRow({standardButton(Open, "openButton", "Open", "Open standard on port 1"),
                   standardButton(Short, "shortButton", "Short", "Short standard on port 1"),
                   standardButton(Load, "loadButton", "Load", "50 ohm load on port 1")},
                  kButtonSpacingPx);

    // Grouped apart from port 1 so that setTwoPort can hide the heading and the three buttons at
    // once.
    PanelForm port2 = form().addGroup(kButtonSpacingPx, 6);
    port2CalGroup_ = named("port2CalGroup", port2.widget());
    port2.addLabel("Port 2", LabelStyle::GroupHead);
    port2.addRow({standardButton(OpenPort2, "port2OpenButton", "Open"),
                  standardButton(ShortPort2, "port2ShortButton", "Short"),
                  standardButton(LoadPort2, "port2LoadButton", "Load")},
                 kButtonSpacingPx);

    form().addRow({standardButton(Isolation, "isolationButton", "Isolation (optional)",
                                  "Optional. Measure with both ports left open (no through connected); it only "
                                  "improves S21 on leaky setups."),
                   standardButton(Thru, "thruButton", "Thru", "Cable/adapter from port 1 to port 2")},
                  kButtonSpacingPx);
}

void StandardsSection::addStagingButtons()
{
    calStatusLabel_ = named("calStatusLabel", makeReportLabel());
    calResetButton_ = button(
        "calResetButton", "Reset", [this] { calibration_.clearCal(); },
        "Drop the staged measurements and the active calibration");
    form().addRow({{calStatusLabel_, 1}, calResetButton_});

    calDoneButton_ = button("calDoneButton", "Done (apply)", [this] { calibration_.applyCalStaged(); });
    calDiscardButton_ = button(
        "calDiscardButton", "Discard", [this] { calibration_.discardCalStaged(); },
        "Throw away the standards measured since the last apply");
    form().addRow({calDoneButton_, calDiscardButton_});
}

void StandardsSection::showState()
{
    const CalibrationSummary summary = calibration_.summary();
    // While a capture is pending every button here is disabled, so no second capture, apply,
    // discard or reset can be started from this section.
    const bool idle = !calibration_.capturePending();

    // A button that is disabled hands the focus on, and the panel would scroll to whichever control took it.
    if (!idle && isAncestorOf(window()->focusWidget()))
        setFocus();

    for (const auto& [standard, standardButton] : standardButtons_.asKeyValueRange()) {
        // Composed from the button's English text on each pass and not from the caption on show,
        // so ticks cannot pile up and one disappears when its standard is no longer marked.
        setMarkedText(standardButton, englishText(standardButton), isMarked(summary, standard) ? " ✓" : "");
        standardButton->setEnabled(idle);
    }
    setLiteralText(calStatusLabel_, calStatusText(summary));
    // Applying and discarding need something staged, while Reset follows canReset, as it drops the
    // active calibration as well.
    calDoneButton_->setEnabled(idle && summary.staging);
    calDiscardButton_->setEnabled(idle && summary.staging);
    calResetButton_->setEnabled(idle && canReset(summary));
}
