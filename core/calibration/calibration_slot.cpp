/*
 * Checks a stored calibration before its lists are indexed, and compares its frequency grid with
 * that of a sweep. Validation stops at the first broken rule and hands its text out through the
 * optional pointer. The grid comparison and the range test draw on the same tolerance rule, so
 * that rounding differences count neither as another grid nor as leaving the range.
 */
#include "core/calibration/calibration_slot.h"

#include <algorithm>
#include <cmath>

namespace {

/// The first rule that the slot breaks, or an empty text.
QString firstFault(const CalibrationSlot& slot)
{
    if (slot.freqs.isEmpty())
        return QStringLiteral("Calibration has no frequency points.");

    // Starting at 0 bars a first point of 0 Hz. The finiteness test is needed as well, because NaN
    // passes the comparison and infinity exceeds the point before it.
    double previous = 0.0;
    for (const double f : slot.freqs) {
        if (!std::isfinite(f) || f <= previous)
            return QStringLiteral("Calibration frequencies must be finite, positive, and increasing.");
        previous = f;
    }

    for (const auto* list : {&slot.open, &slot.shortStd, &slot.load, &slot.isolation, &slot.thru, &slot.thru11,
                             &slot.stdOpen, &slot.stdShort, &slot.stdLoad, &slot.stdThru}) {
        if (!list->isEmpty() && list->size() != slot.freqs.size())
            return QStringLiteral("Calibration data vector length does not match the frequency grid.");
    }

    if (slot.stdShort.isEmpty() != slot.stdOpen.isEmpty() || slot.stdLoad.isEmpty() != slot.stdOpen.isEmpty())
        return QStringLiteral("Electronic calibration requires Open, Short, and Load standards.");
    return {};
}

} // namespace

bool CalibrationSlot::validate(QString* error) const
{
    const QString fault = firstFault(*this);
    if (error)
        *error = fault;
    return fault.isEmpty();
}

double gridToleranceHz(double f)
{
    // The floor of 1 Hz holds up to 1 GHz; at 6 GHz the tolerance is 6 Hz.
    return std::max(std::abs(f) * 1e-9, 1.0);
}

bool frequencyGridDiffers(const Sweep& sweep, const QList<double>& calFreqs)
{
    if (sweep.isEmpty() || calFreqs.isEmpty())
        return false;
    return !std::ranges::equal(sweep, calFreqs, [](const SweepPoint& point, double f) {
        return !(std::abs(point.freq - f) > gridToleranceHz(f));
    });
}

bool sweepOutsideCalRange(const Sweep& sweep, const QList<double>& calFreqs)
{
    if (calFreqs.isEmpty())
        return false;
    // The tolerance of the last frequency serves both ends: for a grid from 1 MHz to 3 GHz it is 3
    // Hz, so 999998 Hz still counts as inside.
    const double tolerance = gridToleranceHz(calFreqs.last());
    const double lowest = calFreqs.first() - tolerance;
    const double highest = calFreqs.last() + tolerance;
    return std::ranges::any_of(sweep,
                               [=](const SweepPoint& point) { return point.freq < lowest || point.freq > highest; });
}
