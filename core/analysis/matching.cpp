/*
 * Finds where the reactance of S11 crosses zero, and computes two-element networks that match a
 * load. Both network functions rest on matchingImaginaryPart: one element moves the load to where
 * its real part fits, and the other cancels the imaginary part that is left. lNetworkSolutions
 * returns texts, lMatchComponents element values.
 */
#include "core/analysis/matching.h"

#include "core/analysis/crossing.h"
#include "core/analysis/readout.h"
#include "core/analysis/trace_values.h"
#include "core/base/units.h"

namespace {

/// What counts as zero, in Ω or S.
constexpr double kTolerance = 1e-12;

// The divisions by z, its real part, the reference and the frequency rely on this check. NaN fails
// it too.
bool isMatchable(Complex z, double freqHz, double z0)
{
    return z.real() > 0.0 && freqHz > 0.0 && z0 > 0.0;
}

/// The imaginary part that an impedance with real part `real` needs for its reciprocal to have the real part
/// 1 / `target`; likewise for an admittance.
double matchingImaginaryPart(double real, double target)
{
    // The clamp catches a difference that rounding, or kTolerance in the callers, leaves just
    // below zero.
    return std::sqrt(std::max(real * (target - real), 0.0));
}

QString shuntText(double susceptance, double freqHz)
{
    // A shunt susceptance B has the reactance −1 / B. One that is nearly zero would read as a huge
    // reactance, so it becomes 0, which componentText shows as "—".
    return componentText(std::abs(susceptance) < kTolerance ? 0.0 : -1.0 / susceptance, freqHz);
}

} // namespace

QList<Resonance> findResonances(const Sweep& points, int maxCount)
{
    QList<Resonance> found;
    Complex from; // no reactance, so the first point ends no crossing
    for (qsizetype i = 0; i < points.size() && (maxCount <= 0 || found.size() < maxCount); ++i) {
        const Complex to = impedanceFromS(points[i].s11, true);
        // A point at exactly zero ends a crossing but cannot start one, so it is not counted
        // twice.
        const bool rising = from.imag() < 0.0 && to.imag() >= 0.0;
        const bool falling = from.imag() > 0.0 && to.imag() <= 0.0;
        if (rising || falling) {
            const double t = crossingFraction(from.imag(), to.imag(), 0.0);
            found.append(
                {std::lerp(points[i - 1].freq, points[i].freq, t), std::lerp(from.real(), to.real(), t), rising});
        }
        from = to;
    }
    return found;
}

QList<LNetworkSolution> lNetworkSolutions(Complex z, double freqHz, double z0)
{
    QList<LNetworkSolution> solutions;
    if (!isMatchable(z, freqHz, z0))
        return solutions;

    const QString none = QStringLiteral("—");
    // A shunt across the load keeps the conductance, which must not exceed 1 / z0. For 100 Ω and
    // z0 = 50 Ω, h is 0.01 S; b = h gives 50 − j50 Ω, and a series +50 Ω completes the match.
    if (const Complex y = 1.0 / z; y.real() <= 1.0 / z0 + kTolerance) {
        const double h = matchingImaginaryPart(y.real(), 1.0 / z0);
        for (const double b : {h, -h}) {
            const Complex shunted = 1.0 / Complex(y.real(), b);
            solutions.append({QStringLiteral("load ∥ shunt → series"), none, componentText(-shunted.imag(), freqHz),
                              shuntText(b - y.imag(), freqHz)});
        }
    }
    // The dual case: the series element keeps the resistance. For 25 Ω, x = 25 Ω gives 0.02 −
    // j0.02 S, and the source shunt adds +0.02 S.
    if (z.real() <= z0 + kTolerance) {
        const double h = matchingImaginaryPart(z.real(), z0);
        for (const double x : {h, -h}) {
            const Complex admittance = 1.0 / Complex(z.real(), x);
            solutions.append({QStringLiteral("series → source shunt"), shuntText(-admittance.imag(), freqHz),
                              componentText(x - z.imag(), freqHz), none});
        }
    }
    return solutions;
}

LMatch lMatchComponents(Complex z, double freqHz, double r0)
{
    if (!isMatchable(z, freqHz, r0))
        return {};

    double seriesReactance = 0.0;
    double shuntSusceptance = 0.0;
    if (z.real() >= r0) {
        const Complex y = 1.0 / z;
        const double h = matchingImaginaryPart(y.real(), 1.0 / r0);
        // The reactance that cancels the imaginary part of 1 / (G + jh), as G² + h² = G / r0.
        seriesReactance = r0 * h / y.real();
        shuntSusceptance = std::max(h - y.imag(), 0.0);
    } else {
        // For 25 Ω and r0 = 50 Ω, h is 25 Ω and the shunt 25 / (25 × 50) = 0.02 S.
        const double h = matchingImaginaryPart(z.real(), r0);
        seriesReactance = h - z.imag();
        shuntSusceptance = h / (z.real() * r0);
    }

    const double omega = kTwoPi * freqHz;
    LMatch match{.valid = true, .shuntC = shuntSusceptance / omega, .shuntL = 1.0 / (shuntSusceptance * omega)};
    if (seriesReactance >= 0.0)
        match.seriesL = seriesReactance / omega;
    else
        match.seriesC = -1.0 / (seriesReactance * omega);
    return match;
}
