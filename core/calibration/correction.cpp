/*
 * Removes systematic errors from raw sweeps, either with the terms of one port or with the twelve
 * terms of both directions. Both ways first bring the terms to the sweep's points, so that one
 * index means the same frequency in a term and in the sweep. The one-port way corrects S11,
 * subtracts the isolation, corrects S21 with the help of the corrected S11 and ends with the port
 * extension. The twelve-term way corrects each direction on its own and then solves the two
 * results together to remove the load matches.
 */
#include "core/calibration/correction.h"

#include "core/base/interpolation.h"
#include "core/calibration/calibration_slot.h"
#include "core/calibration/port_terms.h"

#include <algorithm>
#include <cmath>

namespace {

/// Brings terms from a calibration's grid to the points of a sweep.
class TermAligner
{
public:
    TermAligner(const QList<double>& calFreqs, const Sweep& sweep, bool onGrid)
        : calFreqs_(calFreqs)
        , sweepFreqs_(onGrid ? calFreqs : sweepFrequencies(sweep))
        , onGrid_(onGrid)
    {
    }

    /// One value per point of the sweep; `neutral` where the term has none. On the grid nothing is copied.
    QList<Complex> operator()(QList<Complex> term, Complex neutral = 0.0) const
    {
        if (!onGrid_)
            return resampleTerm(calFreqs_, term, sweepFreqs_, neutral);
        // Callers index by sweep point without a check, so a list that is empty or short is filled
        // up here.
        if (term.size() < sweepFreqs_.size())
            term.resize(sweepFreqs_.size(), neutral);
        return term;
    }

    ErrorTerms operator()(const ErrorTerms& terms) const
    {
        const TermAligner& align = *this;
        // The trackings end up as divisors and so default to 1, while the other terms drop out at
        // 0. With these values `correctOnePort` returns the raw reflection unchanged.
        return {align(terms.directivity),
                align(terms.sourceMatch),
                align(terms.reflectionTracking, 1.0),
                align(terms.loadMatch),
                align(terms.transmissionTracking, 1.0),
                align(terms.isolation)};
    }

private:
    QList<double> calFreqs_;
    QList<double> sweepFreqs_;
    bool onGrid_;
};

void correctReflection(Sweep& sweep, const OnePortCalibration& cal, const TermAligner& align, const QList<Complex>& e11)
{
    const QList<Complex> e00 = align(cal.directivity);
    const QList<Complex> e10e01 = align(cal.reflectionTracking);
    for (qsizetype i = 0; SweepPoint & point : sweep) {
        point.s11 = correctOnePort(point.s11, e00[i], e11[i], e10e01[i]);
        ++i;
    }
}

void subtractIsolation(Sweep& sweep, const QList<Complex>& e30)
{
    for (qsizetype i = 0; SweepPoint & point : sweep)
        point.s21 -= e30[i++];
}

/// S11 must have been corrected. An empty `e11` leaves the mismatch of the source in.
void correctTransmission(Sweep& sweep, const QList<Complex>& e10e32, const QList<Complex>& e11)
{
    for (qsizetype i = 0; SweepPoint & point : sweep) {
        point.s21 /= e10e32[i];
        // With e11 = 0.1 and a corrected S11 of 0.5 the factor is 0.95; the raw S11 would give a
        // wrong one.
        if (!e11.isEmpty())
            point.s21 *= 1.0 - e11[i] * point.s11;
        ++i;
    }
}

bool isOnTwelveTermGrid(const Sweep& sweep, const QList<double>& freqs)
{
    // Stricter than `gridToleranceHz` at low frequencies: at 1 MHz the limit is 0.001 Hz, so a
    // shift of 0.5 Hz already leads to interpolation. Lists of different length never match.
    return std::ranges::equal(sweep, freqs, [](const SweepPoint& point, double f) {
        return std::abs(point.freq - f) <= 1e-9 * std::max({1.0, std::abs(f), std::abs(point.freq)});
    });
}

/// What one direction sees of the device while the far port's load match is still in it.
struct DirectionView
{
    Complex reflection;
    Complex transmission;
};

DirectionView correctDirection(const ErrorTerms& terms, qsizetype i, Complex reflection, Complex transmission)
{
    // With L as the far port's load match, the forward results are S11 + S21·S12·L / (1 − S22·L)
    // and S21 / (1 − S22·L). For the reverse direction the two ports change places.
    const Complex match = terms.sourceMatch[i];
    const Complex gamma = correctOnePort(reflection, terms.directivity[i], match, terms.reflectionTracking[i]);
    return {gamma, (transmission - terms.isolation[i]) / terms.transmissionTracking[i] * (1.0 - match * gamma)};
}

} // namespace

Sweep applyOnePortCalibration(const Sweep& sweep, const OnePortCalibration& cal, const PortExtension& extension)
{
    Sweep corrected = sweep;
    // `frequencyGridDiffers` answers false when either grid is empty, so the sizes are compared
    // first; otherwise an empty calibration grid would pass as matching a sweep that has points.
    const TermAligner align(cal.freqs, sweep,
                            sweep.size() == cal.freqs.size() && !frequencyGridDiffers(sweep, cal.freqs));
    const QList<Complex> e11 = cal.sourceMatch.isEmpty() ? QList<Complex>() : align(cal.sourceMatch);
    if (cal.valid && !cal.directivity.isEmpty() && !cal.sourceMatch.isEmpty() && !cal.reflectionTracking.isEmpty())
        correctReflection(corrected, cal, align, e11);
    // Leakage adds to the raw S21, so it has to go before the tracking divides.
    if (!cal.isolation.isEmpty())
        subtractIsolation(corrected, align(cal.isolation));
    if (!cal.transmissionTracking.isEmpty())
        correctTransmission(corrected, align(cal.transmissionTracking),
                            cal.loadMatch.isEmpty() ? QList<Complex>() : e11);
    return applyPortExtension(std::move(corrected), extension);
}

Sweep applyTwelveTermCalibration(const TwelveTermCalibration& cal, const Sweep& sweep)
{
    if (cal.freqs.isEmpty())
        return sweep;

    const TermAligner align(cal.freqs, sweep, isOnTwelveTermGrid(sweep, cal.freqs));
    const ErrorTerms forwardTerms = align(cal.forward);
    const ErrorTerms reverseTerms = align(cal.reverse);

    Sweep corrected;
    corrected.reserve(sweep.size());
    for (qsizetype i = 0; i < sweep.size(); ++i) {
        const SweepPoint& raw = sweep[i];
        const DirectionView forward = correctDirection(forwardTerms, i, raw.s11, raw.s21);
        const DirectionView reverse = correctDirection(reverseTerms, i, raw.s22, raw.s12);
        const Complex port2Load = forwardTerms.loadMatch[i];
        const Complex port1Load = reverseTerms.loadMatch[i];

        // Each reflection holds the echo of the far port, which has passed the device twice.
        const Complex roundTrip = forward.transmission * reverse.transmission;
        // The forward reflection equals S11 + port2Load·roundTrip·(1 − port1Load·S11), and solving
        // this for S11 gives the quotient below; S22 follows likewise. For S11 = S22 = 0, S21 =
        // S12 = 0.9 and both loads 0.1, the forward reflection is 0.081, and 0.081 − 0.1·0.81
        // leaves 0.
        const Complex denominator = 1.0 - port1Load * port2Load * roundTrip;
        const Complex s11 = (forward.reflection - port2Load * roundTrip) / denominator;
        const Complex s22 = (reverse.reflection - port1Load * roundTrip) / denominator;
        // Each transmission still carries a division by 1 − load·reflection, which only the solved
        // S22 and S11 can undo.
        corrected.append({raw.freq, s11, forward.transmission * (1.0 - port2Load * s22),
                          reverse.transmission * (1.0 - port1Load * s11), s22});
    }
    return corrected;
}
