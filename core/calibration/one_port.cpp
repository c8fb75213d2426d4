#include "core/calibration/one_port.h"

#include "core/base/units.h"
#include "core/calibration/calibration_slot.h"
#include "core/calibration/port_terms.h"

namespace {

bool hasIdealReflections(const CalKit& kit)
{
    const auto allZero = [](auto... values) { return ((values == 0.0) && ...); };
    const CalStandard& o = kit.open;
    const CalStandard& s = kit.shortStd;
    const CalStandard& l = kit.load;
    return allZero(o.c0, o.c1, o.c2, o.c3, o.delayPs, o.loss) && allZero(s.l0, s.l1, s.l2, s.l3, s.delayPs, s.loss) &&
           allZero(l.r - kReferenceOhms, l.lPh, l.cParallel, l.delayPs, l.loss);
}

/// `solveOnePort` in closed form for the actual reflections 1, −1 and 0.
PortTerms solveIdealOnePort(const SolReflections& measured)
{
    const Complex load = measured[2];
    const Complex open = measured[0] - load;
    const Complex shorted = measured[1] - load;
    return {load, (open + shorted) / (open - shorted), shorted * (-2.0 * open) / (open - shorted)};
}

SolReflections actualReflections(const CalibrationSlot& slot, qsizetype i)
{
    if (!slot.stdOpen.isEmpty())
        return {slot.stdOpen[i], slot.stdShort[i], slot.stdLoad[i]};
    const double f = slot.freqs[i];
    return {standardGamma(slot.kit, ReflectStandard::Open, f), standardGamma(slot.kit, ReflectStandard::Short, f),
            standardGamma(slot.kit, ReflectStandard::Load, f)};
}

PortTerms fullTerms(const CalibrationSlot& slot, qsizetype i, bool ideal)
{
    const SolReflections measured{slot.open[i], slot.shortStd[i], slot.load[i]};
    // Two standards that read the same mean a tracking of exactly zero, which the solve would blur by rounding.
    if (measured[0] == measured[1] || measured[0] == measured[2] || measured[1] == measured[2])
        return {};
    return ideal ? solveIdealOnePort(measured) : solveOnePort(measured, actualReflections(slot, i));
}

/// Without all three standards the source match stays unknown; the open, or else the short, gives the tracking.
PortTerms responseTerms(const CalibrationSlot& slot, qsizetype i)
{
    const bool byOpen = !slot.open.isEmpty();
    const Complex reference = byOpen ? slot.open[i] : slot.shortStd[i];
    const Complex actual =
        standardGamma(slot.kit, byOpen ? ReflectStandard::Open : ReflectStandard::Short, slot.freqs[i]);
    const Complex directivity = slot.load.value(i);
    return {directivity, 0.0, (reference - directivity) / actual};
}

void addReflectionTerms(const CalibrationSlot& slot, OnePortCalibration& cal)
{
    const bool full = !slot.open.isEmpty() && !slot.shortStd.isEmpty() && !slot.load.isEmpty();
    const bool ideal = slot.stdOpen.isEmpty() && hasIdealReflections(slot.kit);
    const qsizetype n = slot.freqs.size();
    for (auto* list : {&cal.directivity, &cal.sourceMatch, &cal.reflectionTracking})
        list->reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const PortTerms terms = full ? fullTerms(slot, i, ideal) : responseTerms(slot, i);
        cal.directivity.append(terms.directivity);
        cal.sourceMatch.append(terms.sourceMatch);
        cal.reflectionTracking.append(terms.reflectionTracking);
    }
}

void addTransmissionTerms(const CalibrationSlot& slot, OnePortCalibration& cal)
{
    const bool enhanced = slot.enhanced && !slot.thru11.isEmpty() && !cal.directivity.isEmpty();
    const qsizetype n = slot.freqs.size();
    for (auto* list : {&cal.transmissionTracking, &cal.loadMatch, &cal.thruActual})
        list->reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const Complex actual = slot.stdThru.isEmpty() ? thruTransmission(slot.kit, slot.freqs[i]) : slot.stdThru[i];
        Complex transmitted = slot.thru[i] - slot.isolation.value(i);
        Complex loadMatch;
        if (enhanced) {
            // Measured through the thru, the load match holds the thru's round trip already.
            const Complex e11 = cal.sourceMatch.at(i);
            loadMatch = correctOnePort(slot.thru11[i], cal.directivity.at(i), e11, cal.reflectionTracking.at(i));
            transmitted *= 1.0 - e11 * loadMatch;
        }
        cal.transmissionTracking.append(transmitted / actual);
        cal.loadMatch.append(loadMatch);
        cal.thruActual.append(actual);
    }
}

bool isDegenerate(const OnePortCalibration& cal)
{
    for (const auto* list : {&cal.directivity, &cal.sourceMatch, &cal.reflectionTracking, &cal.isolation,
                             &cal.transmissionTracking, &cal.loadMatch, &cal.thruActual}) {
        if (!allFinite(*list))
            return true;
    }
    return cal.reflectionTracking.contains(Complex()) || cal.transmissionTracking.contains(Complex());
}

/// What the two-port solve refuses as well: a port that no passive network has, or a thru that reached nothing. The
/// thru's reading is held to the limit before the leakage is taken out too, since a thru that read nothing would
/// otherwise pass the leakage off as its transmission.
bool meetsTwoPortLimits(const CalibrationSlot& slot, const OnePortCalibration& cal)
{
    for (qsizetype i = 0; i < cal.directivity.size(); ++i) {
        if (!isPlausible(PortTerms{cal.directivity[i], cal.sourceMatch[i], cal.reflectionTracking[i]}))
            return false;
    }
    for (qsizetype i = 0; i < cal.transmissionTracking.size(); ++i) {
        if (!isUsableTracking(cal.transmissionTracking[i]) || !isUsableTracking(slot.thru[i] / cal.thruActual[i]))
            return false;
    }
    return true;
}

} // namespace

OnePortCalibration computeOnePortCalibration(const CalibrationSlot& slot)
{
    if (!slot.validate())
        return {};

    OnePortCalibration cal;
    cal.freqs = slot.freqs;
    cal.isolation = slot.isolation;
    if (!slot.open.isEmpty() || !slot.shortStd.isEmpty())
        addReflectionTerms(slot, cal);
    if (!slot.thru.isEmpty())
        addTransmissionTerms(slot, cal);
    cal.valid = !cal.reflectionTracking.isEmpty() || !cal.transmissionTracking.isEmpty();
    return isDegenerate(cal) || !meetsTwoPortLimits(slot, cal) ? OnePortCalibration() : cal;
}
