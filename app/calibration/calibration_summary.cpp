/*
 * Turns a `CalibrationSummary` into what the user sees: the state for the badge, the marks on the
 * standards, whether a reset makes sense, and the status text. The functions keep no state and
 * change nothing. The summary can hold a draft beside the terms in force, so they look at the
 * terms first where the two could disagree.
 */
#include "app/calibration/calibration_summary.h"

#include "app/ui/translate.h"

namespace {

/// The initials of the measured standards: "O", "S", "L", "T", "I".
QStringList measuredInitials(const CalibrationSlot& slot)
{
    using enum StandardIndex;
    QStringList initials;
    for (const StandardIndex standard : {Open, Short, Load, Thru, Isolation}) {
        if (isMeasured(slot, standard))
            initials.append(standardName(standard).left(1));
    }
    return initials;
}

QString appliedKind(const CalibrationSummary& summary)
{
    if (summary.twelveTerm)
        return "CAL: 12-term SOLT ✓";
    return isMeasured(summary.slot, StandardIndex::Thru) ? "CAL: SOLT ✓" : "CAL: SOL ✓";
}

} // namespace

BadgeState badgeState(const CalibrationSummary& summary, const Sweep& sweep)
{
    // The order of the tests decides. A sweep from 1 to 900 MHz with terms from 50 to 900 MHz also
    // differs from their grid, but is reported as out of range, the more serious of the two.
    if (summary.switches.device)
        return BadgeState::DeviceCal;
    if (summary.available && !summary.switches.apply)
        return BadgeState::CalOff;
    if (summary.available && !summary.termFreqs.isEmpty()) {
        if (sweepOutsideCalRange(sweep, summary.termFreqs))
            return BadgeState::OutOfRange;
        return frequencyGridDiffers(sweep, summary.termFreqs) ? BadgeState::Interpolated : BadgeState::Calibrated;
    }
    if (!measuredInitials(summary.slot).isEmpty())
        return BadgeState::Incomplete;
    return summary.slot.freqs.isEmpty() ? BadgeState::NotCalibrated : BadgeState::CalOff;
}

bool isMarked(const CalibrationSummary& summary, StandardIndex standard)
{
    // Once a two-port standard is staged, the marks show the new cycle alone, even if a
    // calibration is in force.
    if (!summary.staged.isEmpty())
        return summary.staged.contains(standard);
    // The slot does not keep the measurements of port 2, so a twelve-term set stands for all of
    // its standards.
    return isOnPort2(standard) ? summary.twelveTerm : isMeasured(summary.slot, standard);
}

bool canReset(const CalibrationSummary& summary)
{
    return summary.available || summary.staging || !measuredInitials(summary.slot).isEmpty();
}

QString calStatusText(const CalibrationSummary& summary)
{
    const QString suffix = summary.staging ? translate(" · staged") : QString();
    if (summary.available)
        return translate(appliedKind(summary)) + suffix;
    const QStringList initials = measuredInitials(summary.slot);
    if (initials.isEmpty())
        return translate("CAL: none");
    // With Open and Short measured this reads "CAL: O+S (incomplete)", followed by the suffix
    // during a staging cycle.
    return translateArgs("CAL: {0} (incomplete)", {initials.join('+')}) + suffix;
}
