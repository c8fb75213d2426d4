/*
 * Solves a full two-port calibration from open, short and load on both ports and a thru. All input
 * is checked first, since the solve indexes every list by the same point number. At each point the
 * reflection terms of both ports are found, and then the thru yields load match and transmission
 * tracking, first forward and then, with the ports mirrored, in reverse. The first failure ends
 * the run with a code and, where it applies, a point; the partly filled result is then discarded.
 * A separate function turns the code into a message.
 */
#include "core/calibration/solt.h"

#include "core/base/units.h"
#include "core/calibration/calibration_slot.h"
#include "core/calibration/port_terms.h"

#include <algorithm>
#include <cmath>

namespace {

using Code = SoltErrorCode;

constexpr double kMinThruTransmission = 1e-12;
constexpr SweepPoint kIdealThru{0.0, 0.0, 1.0, 1.0, 0.0};

struct NamedSweep
{
    // A string literal, so the pointer may outlive the list and travel on in a `SoltError`.
    const char* name;
    const Sweep* sweep;
};

/// The known reflections of one port's open, short and load.
struct ActualLists
{
    const QList<Complex>& open;
    const QList<Complex>& shorted;
    const QList<Complex>& load;

    bool haveLength(qsizetype n) const { return open.size() == n && shorted.size() == n && load.size() == n; }
    SolReflections at(qsizetype i) const { return {open[i], shorted[i], load[i]}; }
};

/// One direction's terms at one frequency.
struct DirectionTerms
{
    PortTerms port;
    Complex loadMatch;
    Complex transmissionTracking;
    Complex isolation;
};

void reservePoints(ErrorTerms& terms, qsizetype n)
{
    for (auto* list : {&terms.directivity, &terms.sourceMatch, &terms.reflectionTracking, &terms.loadMatch,
                       &terms.transmissionTracking, &terms.isolation})
        list->reserve(n);
}

void appendPoint(ErrorTerms& terms, const DirectionTerms& point)
{
    // One value goes to each of the six lists, which keeps them equally long and aligned with the
    // frequencies.
    terms.directivity.append(point.port.directivity);
    terms.sourceMatch.append(point.port.sourceMatch);
    terms.reflectionTracking.append(point.port.reflectionTracking);
    terms.loadMatch.append(point.loadMatch);
    terms.transmissionTracking.append(point.transmissionTracking);
    terms.isolation.append(point.isolation);
}

SoltError errorAt(Code code, qsizetype point)
{
    return {code, nullptr, point};
}

/// The sweeps that take part, in the order in which a missing one is reported.
QList<NamedSweep> usedSweeps(const SoltInput& input)
{
    QList<NamedSweep> sweeps{{"openP1", &input.openP1}, {"shortP1", &input.shortP1}, {"loadP1", &input.loadP1},
                             {"openP2", &input.openP2}, {"shortP2", &input.shortP2}, {"loadP2", &input.loadP2},
                             {"thru", &input.thru}};
    if (input.hasIsolation)
        sweeps.append({"isolation", &input.isolation});
    if (input.hasThruTrue)
        sweeps.append({"thruTrue", &input.thruTrue});
    return sweeps;
}

Code checkPoint(const SoltInput& input, const QList<NamedSweep>& sweeps, qsizetype i)
{
    const double f = input.openP1[i].freq;
    // The open of port 1 sets the grid for all the others. Its first point is compared with 0, so
    // 0 Hz is refused; later points must rise.
    if (!std::isfinite(f) || f <= (i > 0 ? input.openP1[i - 1].freq : 0.0))
        return Code::Degenerate;

    const auto onGrid = [&](const Sweep& sweep) { return std::abs(sweep[i].freq - f) <= gridToleranceHz(f); };
    // The thru is left out here to get its own code below. If another standard is off the grid at
    // the same point, that one is reported.
    if (!std::ranges::all_of(sweeps, [&](const NamedSweep& s) { return s.sweep == &input.thru || onGrid(*s.sweep); }))
        return Code::Degenerate;
    if (!onGrid(input.thru))
        return Code::ThruGrid;

    for (const NamedSweep& named : sweeps) {
        const SweepPoint& point = named.sweep->at(i);
        // All four parameters have to be finite, even those that the solve does not read: a NaN in
        // the S21 of an open fails the input.
        if (!allFinite(std::array{point.s11, point.s21, point.s12, point.s22}))
            return Code::NotFinite;
    }
    return Code::Ok;
}

SoltError checkInput(const SoltInput& input, const ActualLists& port1, const ActualLists& port2)
{
    const qsizetype n = input.openP1.size();
    if (n == 0)
        return {Code::BadLengths};

    const QList<NamedSweep> sweeps = usedSweeps(input);
    // Sizes are settled for every sweep before the point checks start, because `checkPoint`
    // indexes all of them without a test of its own.
    for (const auto& [name, sweep] : sweeps) {
        if (sweep->isEmpty())
            return {Code::NotMeasured, name};
        if (sweep->size() != n)
            return {Code::BadLengths};
    }
    for (qsizetype i = 0; i < n; ++i) {
        if (const Code code = checkPoint(input, sweeps, i); code != Code::Ok)
            return errorAt(code, i);
    }

    if (!port1.haveLength(n) || !port2.haveLength(n))
        return {Code::BadLengths};
    for (qsizetype i = 0; i < n; ++i) {
        if (!allFinite(port1.at(i)) || !allFinite(port2.at(i)))
            return errorAt(Code::NotFinite, i);
    }
    return {};
}

/// The two-port as seen from port 2, which lets one routine solve both directions.
SweepPoint mirrored(const SweepPoint& point)
{
    return {point.freq, point.s22, point.s12, point.s21, point.s11};
}

/// Solves the forward direction from the `measured` and the `actual` thru, and on success appends it to `terms`.
Code solveThruTerms(const PortTerms& port, const SweepPoint& measured, const SweepPoint& actual, Complex isolation,
                    ErrorTerms& terms)
{
    // S21 of the actual thru is a divisor below, so a thru that is known to pass nothing cannot be
    // used.
    if (std::norm(actual.s21) <= kMinThruTransmission * kMinThruTransmission)
        return Code::NoTransmission;

    // The far port's match is the solution of Γ = S11 + S21·S12·loadMatch / (1 − S22·loadMatch).
    const Complex gamma = correctOnePort(measured.s11, port.directivity, port.sourceMatch, port.reflectionTracking);
    // What the thru's reflection shows beyond its own S11 comes from the far port. Solving the
    // formula above gives loadMatch = excess / (S21·S12 + S22·excess), where p and q are the two
    // parts of the divisor.
    const Complex excess = gamma - actual.s11;
    const Complex p = actual.s21 * actual.s12;
    const Complex q = actual.s22 * excess;
    // Refuses a divisor whose parts cancel each other. The floor of 1e-9 keeps the limit above
    // zero when both parts are tiny.
    if (std::abs(p + q) <= 1e-12 * std::max(std::abs(p) + std::abs(q), 1e-9))
        return Code::Degenerate;
    // For an ideal thru p = 1 and q = 0, so the load match is simply the corrected reflection.
    const Complex loadMatch = excess / (p + q);

    // The reading is isolation + tracking·S21 / mismatch, solved here for the tracking. With an
    // ideal thru, a source match of 0.1 and a load match of 0.05, the mismatch is 1 − 0.005 =
    // 0.995, and a reading of 0.9 without isolation gives a tracking of 0.8955.
    const Complex mismatch =
        (1.0 - actual.s22 * loadMatch) * (1.0 - actual.s11 * port.sourceMatch) - p * port.sourceMatch * loadMatch;
    const Complex tracking = (measured.s21 - isolation) * mismatch / actual.s21;
    // Zero is caught here as degenerate; otherwise the next test would report it as a weak thru.
    if (!isFinite(loadMatch) || !isFinite(tracking) || tracking == 0.0)
        return Code::Degenerate;
    if (!isUsableTracking(tracking))
        return Code::NoTransmission;

    appendPoint(terms, {port, loadMatch, tracking, isolation});
    return Code::Ok;
}

Code solvePoint(const SoltInput& input, const SolReflections& actual1, const SolReflections& actual2, qsizetype i,
                TwelveTermCalibration& cal)
{
    const auto port1 = solvePortTerms({input.openP1[i].s11, input.shortP1[i].s11, input.loadP1[i].s11}, actual1);
    const auto port2 = solvePortTerms({input.openP2[i].s22, input.shortP2[i].s22, input.loadP2[i].s22}, actual2);
    if (!port1 || !port2)
        return Code::Degenerate;
    // Tested before the thru is used, so that wrong reflection standards are reported as such and
    // not as a fault of the thru.
    if (!isPlausible(*port1) || !isPlausible(*port2))
        return Code::Implausible;

    const SweepPoint actualThru = input.hasThruTrue ? input.thruTrue[i] : kIdealThru;
    const SweepPoint leakage = input.hasIsolation ? input.isolation[i] : SweepPoint();
    // If the forward direction succeeds and the reverse one fails, `cal.forward` is one point
    // longer than `cal.reverse`. This does no harm only because `solveTwoPortSolt` drops the whole
    // set on an error.
    const Code forward = solveThruTerms(*port1, input.thru[i], actualThru, leakage.s21, cal.forward);
    if (forward != Code::Ok)
        return forward;
    // Mirroring puts S22 and S12 where the routine reads S11 and S21. The isolation is passed
    // separately and not mirrored, so S12 is named here directly.
    return solveThruTerms(*port2, mirrored(input.thru[i]), mirrored(actualThru), leakage.s12, cal.reverse);
}

SoltError solveInto(const SoltInput& input, TwelveTermCalibration& cal)
{
    const ActualLists port1{input.actualOpenP1, input.actualShortP1, input.actualLoadP1};
    // Without separate lists for port 2, both ports are solved against the same known reflections.
    const ActualLists port2 =
        input.separateP2 ? ActualLists{input.actualOpenP2, input.actualShortP2, input.actualLoadP2} : port1;
    if (const SoltError error = checkInput(input, port1, port2); error.code != Code::Ok)
        return error;

    cal.freqs = sweepFrequencies(input.openP1);
    reservePoints(cal.forward, cal.freqs.size());
    reservePoints(cal.reverse, cal.freqs.size());
    for (qsizetype i = 0; i < input.openP1.size(); ++i) {
        // Points are solved in rising order, so the reported point is the lowest one that fails.
        if (const Code code = solvePoint(input, port1.at(i), port2.at(i), i, cal); code != Code::Ok)
            return errorAt(code, i);
    }
    return {};
}

} // namespace

std::optional<TwelveTermCalibration> solveTwoPortSolt(const SoltInput& input, SoltError* error)
{
    TwelveTermCalibration cal;
    const SoltError outcome = solveInto(input, cal);
    // Written on success too, so that a code from an earlier call does not linger.
    if (error)
        *error = outcome;
    if (outcome.code != Code::Ok)
        return std::nullopt;
    return cal;
}

SoltErrorText soltErrorMessage(const SoltError& error)
{
    // Points count from 0 inside and from 1 for the reader: point 0 is shown as 1. The codes for a
    // missing standard and for bad lengths do not use it.
    const QStringList point{QString::number(error.point + 1)};
    switch (error.code) {
    case Code::NotMeasured:
        return {"The {0} standard was not measured.", {QString::fromLatin1(error.standard ? error.standard : "?")}};
    case Code::Degenerate:
        return {"The standards are degenerate at point {0}.", point};
    case Code::NotFinite:
        return {"A standard measurement at point {0} is not a finite number - check the connection.", point};
    case Code::ThruGrid:
        return {"The THROUGH was measured on a different frequency grid (point {0}) - re-measure it in the same sweep.",
                point};
    case Code::Implausible:
        return {"The solved error terms are implausible at point {0} - check that OPEN, SHORT and LOAD are connected "
                "to the measured port.",
                point};
    case Code::NoTransmission:
        return {"The THROUGH has no usable transmission at point {0} - check the THROUGH connection.", point};
    // Success has no text of its own and would get the one about lengths, so a caller should look
    // at the code first.
    case Code::Ok:
    case Code::BadLengths:
        break;
    }
    return {"The standards have no points or different lengths.", {}};
}
