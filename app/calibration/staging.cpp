/*
 * Writes captured sweeps into a one-port calibration slot and turns a set of two-port captures
 * into the solver's input. Both stageStandard and forgetStandard go through writeStandard, which
 * decides what S-parameter a standard needs and which older data must go with it. All curves in a
 * slot share the one frequency list in slot.freqs, so a capture on another grid cannot join them.
 */
#include "app/calibration/staging.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Allows for rounding of frequencies: 1000000.6 Hz matches 1000000 Hz, but 1000002 Hz does not.
constexpr double kGridToleranceHz = 1.0;

bool liesOnGrid(const Sweep& points, const QList<double>& freqs)
{
    // Grids of different lengths are unequal too, so any capture starts afresh in a slot that has
    // no frequencies yet.
    return std::ranges::equal(
        points, freqs, [](const SweepPoint& point, double f) { return std::abs(point.freq - f) <= kGridToleranceHz; });
}

void forgetThru(CalibrationSlot& slot)
{
    slot.thru.clear();
    slot.thru11.clear();
    slot.stdThru.clear();
}

/// The module's measurements would be wrong under the models of the kit.
void forgetModuleStandards(CalibrationSlot& slot)
{
    // A filled stdOpen marks reflections that came with the module's own standards. If it is
    // empty, the measurements are left alone.
    if (slot.stdOpen.isEmpty())
        return;
    for (auto* list : {&slot.open, &slot.shortStd, &slot.load, &slot.stdOpen, &slot.stdShort, &slot.stdLoad})
        list->clear();
    // The thru goes only if it too relied on the module's data; one without stdThru stays.
    if (!slot.stdThru.isEmpty())
        forgetThru(slot);
}

/// An empty sweep leaves the standard unmeasured.
void writeStandard(CalibrationSlot& slot, StandardIndex standard, const Sweep& points)
{
    if (standard == StandardIndex::Isolation) {
        slot.isolation = sweepValues(points, SParam::S21);
    } else if (standard == StandardIndex::Thru) {
        // Also drops stdThru, which described the previous thru and not the one written next.
        forgetThru(slot);
        slot.thru = sweepValues(points, SParam::S21);
        slot.thru11 = sweepValues(points, SParam::S11);
    } else if (!isOnPort2(standard)) {
        // Has to come before the write, since it may clear the very list that is about to be
        // filled.
        forgetModuleStandards(slot);
        // Indexed by the enum's values, Open 0, Short 1 and Load 2. Thru and Isolation are 3 and 4
        // and must be dealt with above, or they would run past the end. Standards of port 2 match
        // no branch and leave the slot as it is.
        const std::array reflections{&slot.open, &slot.shortStd, &slot.load};
        *reflections[static_cast<size_t>(standard)] = sweepValues(points, SParam::S11);
    }
}

QList<Complex> actualReflections(const CalKit& kit, ReflectStandard which, const Sweep& grid)
{
    QList<Complex> values;
    values.reserve(grid.size());
    for (const SweepPoint& point : grid)
        values.append(standardGamma(kit, which, point.freq));
    return values;
}

Sweep actualThru(const CalKit& kit, const Sweep& grid)
{
    Sweep thru;
    thru.reserve(grid.size());
    for (const SweepPoint& point : grid) {
        const Complex transmission = thruTransmission(kit, point.freq);
        // The thru is modelled with equal transmission both ways and no reflection at either port.
        thru.append({point.freq, {}, transmission, transmission, {}});
    }
    return thru;
}

} // namespace

void forgetStandard(CalibrationSlot& slot, StandardIndex standard)
{
    writeStandard(slot, standard, {});
}

void stageStandard(CalibrationSlot& slot, StandardIndex standard, const Sweep& points)
{
    if (!liesOnGrid(points, slot.freqs)) {
        // Resets the whole slot, its name and kit included, and not just the curves.
        slot = {};
        slot.freqs = sweepFrequencies(points);
    }
    writeStandard(slot, standard, points);
}

SoltInput soltInput(const StagedStandards& standards, const CalKit& kit)
{
    SoltInput input;
    // A standard that was not staged yields an empty sweep, so no lookup here needs a check; only
    // isolation has a flag for its presence.
    input.openP1 = standards.value(StandardIndex::Open);
    input.shortP1 = standards.value(StandardIndex::Short);
    input.loadP1 = standards.value(StandardIndex::Load);
    input.openP2 = standards.value(StandardIndex::OpenPort2);
    input.shortP2 = standards.value(StandardIndex::ShortPort2);
    input.loadP2 = standards.value(StandardIndex::LoadPort2);
    input.thru = standards.value(StandardIndex::Thru);
    input.isolation = standards.value(StandardIndex::Isolation);
    input.hasIsolation = standards.contains(StandardIndex::Isolation);
    input.actualOpenP1 = actualReflections(kit, ReflectStandard::Open, input.openP1);
    // All three models are evaluated at the frequencies of port 1's open, so the short and load
    // must share its grid.
    input.actualShortP1 = actualReflections(kit, ReflectStandard::Short, input.openP1);
    input.actualLoadP1 = actualReflections(kit, ReflectStandard::Load, input.openP1);
    input.thruTrue = actualThru(kit, input.thru);
    input.hasThruTrue = true;
    return input;
}

CalibrationSlot twoPortSlot(const SoltInput& input, const CalKit& kit)
{
    CalibrationSlot slot;
    slot.name = "Two-port SOLT";
    slot.kit = kit;
    slot.freqs = sweepFrequencies(input.openP1);
    // The slot is new, so writeStandard finds no older data to drop and the order of these calls
    // does not matter. Isolation and the port-2 sweeps are not copied.
    writeStandard(slot, StandardIndex::Open, input.openP1);
    writeStandard(slot, StandardIndex::Short, input.shortP1);
    writeStandard(slot, StandardIndex::Load, input.loadP1);
    writeStandard(slot, StandardIndex::Thru, input.thru);
    return slot;
}
