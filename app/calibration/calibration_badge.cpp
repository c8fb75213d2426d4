/*
 * Shows the state of the calibration as a coloured word with a tooltip. A finished sweep, a
 * changed calibration or a new language leads to `updateCalibrationBadge`, which asks `badgeState`
 * for the state and takes text, tip and colour from one table. The badge stores no state of its
 * own, so calling the update again does no harm.
 */
#include "app/calibration/calibration_badge.h"

#include "app/calibration/calibration_state.h"
#include "app/sweep/sweep_control.h"
#include "app/ui/literal_text.h"
#include "app/ui/theme.h"
#include "app/ui/translate.h"

#include <array>

namespace {

struct BadgeLook
{
    const char* text;
    const char* tip;
    // A pointer to a palette member instead of a colour: the table can stay constant, and the
    // colour is read from the palette in use at each update, so a change of theme takes effect.
    QColor ThemePalette::*color;
};

/// In the order of `BadgeState`.
constexpr std::array<BadgeLook, 7> kLooks{{
    {"Device cal", "The device does its own calibration; it cannot report whether its error terms interpolate.",
     &ThemePalette::warn},
    {"Cal off", "Calibration data exists but is switched off.", &ThemePalette::bad},
    {"Out of cal range", "Part of the sweep lies outside the calibrated range; the error terms are extrapolated there.",
     &ThemePalette::bad},
    {"Interpolated", "The sweep points differ from the calibration grid, so the error terms are interpolated.",
     &ThemePalette::warn},
    {"Calibrated", "Calibration applied point for point.", &ThemePalette::good},
    {"Cal incomplete", "Standards are measured but not applied yet.", &ThemePalette::warn},
    {"Not calibrated", "No calibration applied: the traces show raw measurements.", &ThemePalette::bad},
}};

constexpr char kStyle[] = "QPushButton { background:transparent; border:none; color:%1; font-weight:700; "
                          "padding:0px 6px; } QPushButton:hover { text-decoration:underline; }";

} // namespace

CalibrationBadge::CalibrationBadge(const CalibrationState& calibration, const SweepControl& sweeps, QWidget* parent)
    : QPushButton(parent)
    , calibration_(calibration)
    , sweeps_(sweeps)
{
    setObjectName("headerBadge");
    setCursor(Qt::PointingHandCursor);
    connect(&calibration, &CalibrationState::changed, this, &CalibrationBadge::updateCalibrationBadge);
    connect(&sweeps, &SweepControl::sweepFinished, this, &CalibrationBadge::updateCalibrationBadge);
    // The tooltip is joined from two translated pieces and set as literal text, so it has to be
    // put together again when the language changes.
    onRetranslate(this, [this] { updateCalibrationBadge(); });
    updateCalibrationBadge();
}

void CalibrationBadge::updateCalibrationBadge()
{
    // The enum value is the index, with no check of the range. A new `BadgeState` needs its look
    // at the same position in `kLooks`, or the states after it show the wrong text.
    const BadgeLook& look = kLooks[static_cast<size_t>(badgeState(calibration_.summary(), sweeps_.lastSweep()))];
    setTranslatedText(this, look.text);
    setLiteralToolTip(this, translate(look.tip) + "  —  " +
                                translate("Calibration state - click to open the Calibrate panel"));

    // This runs after every sweep, and setting a style sheet polishes the widget anew even when it is the same.
    const QString style = QString(kStyle).arg((themePalette().*look.color).name());
    if (style != styleSheet())
        setStyleSheet(style);
}
