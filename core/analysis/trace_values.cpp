/*
 * Computes the numbers that a trace displays from S-parameters, for one point or a whole sweep.
 * For a sweep, formatValues sends delay and unwrapped phase to code that compares neighbouring
 * points, and maps formatValue over the points for the rest. formatValue answers what follows
 * directly from the S-parameter and hands other formats to impedanceValue as an impedance. NaN
 * stands for a value that does not exist and passes through the arithmetic into the result.
 */
#include "core/analysis/trace_values.h"

#include "core/base/units.h"

namespace {

/// Keeps the mismatch loss of a full reflection finite, at about 57 dB.
constexpr double kMaxMismatchMagnitude = 0.999999;

double nonZero(double divisor)
{
    // An exact zero of either sign becomes 1e-30, so a quotient turns huge but stays finite.
    return divisor == 0.0 ? 1e-30 : divisor;
}

double mismatchLossDb(Complex s)
{
    // The argument order matters: std::min returns its first argument when the comparison fails,
    // so a NaN magnitude stays NaN instead of becoming the limit.
    const double magnitude = std::min(std::abs(s), kMaxMismatchMagnitude);
    return -10.0 * std::log10(1.0 - magnitude * magnitude);
}

double impedanceValue(TraceFormat format, Complex z, double omega)
{
    using enum TraceFormat;
    switch (format) {
    case Resistance:
        return z.real();
    case Reactance:
        return z.imag();
    case ZMag:
        return std::abs(z);
    case ZPhase:
        return phaseDegrees(z);
    case QFactor:
        // Both parts lose their sign, so 5 + j50 Ω and -5 - j50 Ω both give 10. The floor keeps a
        // purely reactive impedance finite.
        return std::abs(z.imag()) / std::max(std::abs(z.real()), kMagnitudeFloor);
    case SeriesL:
        return z.imag() / omega;
    case SeriesC:
        return -1.0 / (nonZero(z.imag()) * omega);
    case ParallelR:
        return parallelEquivalent(z).real();
    case ParallelX:
        return parallelEquivalent(z).imag();
    case ParallelL:
        return parallelEquivalent(z).imag() / omega;
    case ParallelC:
        // Taken from the susceptance, B = ωC, where a missing reactance is simply a zero numerator
        // and needs no guard.
        return (1.0 / z).imag() / omega;
    case Conductance:
        return (1.0 / z).real();
    case Susceptance:
        return (1.0 / z).imag();
    case YMag:
        return std::abs(1.0 / z);
    default:
        return kNaN;
    }
}

/// The step in [−π, π] that differs from `step` by whole turns.
double shortestStep(double step)
{
    // A step within ±π needs zero turns and is left alone. A step of 3.5 needs ceil(0.06) = 1 turn
    // and becomes -2.78; copysign makes -3.5 come out as +2.78.
    const double turns = std::ceil((std::abs(step) - std::numbers::pi) / kTwoPi);
    return step - std::copysign(turns * kTwoPi, step);
}

// The phases stay in radians, which groupDelay needs; formatValues converts them to degrees
// itself.
QList<double> unwrappedPhases(const Sweep& points, SParam param)
{
    QList<double> phases(points.size());
    std::ranges::transform(points, phases.begin(), [=](const SweepPoint& p) { return std::arg(sParameter(p, param)); });
    return unwrapPhase(std::move(phases));
}

} // namespace

Complex sParameter(const SweepPoint& point, SParam param)
{
    // SweepPoint::value answers S11 for an unknown number, so the range is tested first.
    return param >= SParam::S11 && param <= SParam::S22 ? point.value(param) : Complex(kNaN, kNaN);
}

Complex impedanceFromS(Complex s, bool reflection, double z0)
{
    // A reflection of 1/3 gives 100 Ω. The series form solves s = 2·z0 / (2·z0 + z) for z, so a
    // transmission of 0.5 also gives 100 Ω.
    return reflection ? z0 * (1.0 + s) / (1.0 - s) : 2.0 * z0 * (1.0 - s) / s;
}

Complex parallelEquivalent(Complex z)
{
    const Complex y = 1.0 / z;
    // The admittance is 1/Rp - j/Xp, hence the minus sign. For z = 50 + j50, y is 0.01 - j0.01 and
    // the result 100 + j100.
    return {1.0 / nonZero(y.real()), -1.0 / nonZero(y.imag())};
}

double vswr(Complex s)
{
    const double magnitude = std::abs(s);
    // From a magnitude of 1 on, the quotient would divide by zero or turn negative. A magnitude of
    // 0.5 gives 3.
    return magnitude >= 1.0 ? kInfinity : (1.0 + magnitude) / (1.0 - magnitude);
}

double formatValue(TraceFormat format, Complex s, bool reflection, double freqHz)
{
    using enum TraceFormat;
    switch (format) {
    case LogMag:
    case Gain:
        return toDb(std::abs(s));
    case ReturnLoss:
        return -toDb(std::abs(s));
    case MismatchLoss:
        return mismatchLossDb(s);
    case Phase:
        return phaseDegrees(s);
    case Swr:
        return vswr(s);
    case Linear:
        return std::abs(s);
    case Real:
        return s.real();
    case Imag:
        return s.imag();
    default:
        return impedanceValue(format, impedanceFromS(s, reflection), kTwoPi * freqHz);
    }
}

QList<double> unwrapPhase(QList<double> phases)
{
    // NaN means that no finite phase has been seen yet, so the first one is kept as it is.
    double previous = kNaN;
    for (double& phase : phases) {
        if (!std::isfinite(phase)) {
            // `previous` is left alone, so the next finite phase is compared across the gap: 3.0,
            // NaN, -3.0 becomes 3.0, NaN, 3.28.
            phase = kNaN;
            continue;
        }
        if (!std::isnan(previous))
            phase = previous + shortestStep(phase - previous);
        previous = phase;
    }
    return phases;
}

QList<double> groupDelay(const Sweep& points, SParam param)
{
    // Without unwrapping, a jump of 2π between two points would count as delay.
    const QList<double> phases = unwrappedPhases(points, param);
    QList<double> delays(points.size());
    for (qsizetype i = 0; i < points.size(); ++i) {
        const qsizetype lo = std::max<qsizetype>(i - 1, 0);
        const qsizetype hi = std::min(i + 1, points.size() - 1);
        const double spanHz = points[hi].freq - points[lo].freq;
        // Delay is the fall in phase over 2π times the frequency span: 0.2π over 2 MHz gives 50
        // ns. A span of zero, as in a CW sweep or with a single point, is replaced by 1 Hz to keep
        // the division defined.
        delays[i] = (phases[lo] - phases[hi]) / (kTwoPi * (spanHz == 0.0 ? 1.0 : spanHz));
    }
    return delays;
}

QList<double> formatValues(const Sweep& points, SParam param, TraceFormat format)
{
    if (format == TraceFormat::Delay)
        return groupDelay(points, param);
    if (format == TraceFormat::UnwrappedPhase) {
        QList<double> phases = unwrappedPhases(points, param);
        std::ranges::transform(phases, phases.begin(), toDegrees);
        return phases;
    }
    QList<double> values(points.size());
    std::ranges::transform(points, values.begin(), [=](const SweepPoint& point) {
        return formatValue(format, sParameter(point, param), isReflection(param), point.freq);
    });
    return values;
}
