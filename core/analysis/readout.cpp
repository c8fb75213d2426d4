/*
 * Builds the texts that describe trace values and Smith chart points. The small helpers settle
 * signs, decimals and missing values, so that the public functions only choose a layout and a
 * unit. smithReadoutText converts the S-parameter to series and parallel impedance and leaves
 * inductance and capacitance to reactanceText, which componentText also uses.
 */
#include "core/analysis/readout.h"

#include "core/analysis/trace_values.h"
#include "core/base/formatting.h"
#include "core/base/units.h"

namespace {

constexpr double kNegligibleOhms = 1e-9;

QString noValue()
{
    return QStringLiteral("—");
}

// Infinity and NaN go to formatEngineering, since QString::number would write them as "inf" and
// "nan".
QString fixed(double value, int decimals)
{
    return std::isfinite(value) ? QString::number(value, 'f', decimals) : formatEngineering(value, {}, decimals);
}

// The sign is taken before rounding, so −0.001 with two decimals reads "− j0.00". Callers pair it
// with the absolute value, or the sign would appear twice.
QString signText(double value)
{
    return value < 0.0 ? QStringLiteral("−") : QStringLiteral("+");
}

QString cartesianText(Complex value, int decimals)
{
    return QStringLiteral("%1 %2 j%3")
        .arg(fixed(value.real(), decimals), signText(value.imag()), fixed(std::abs(value.imag()), decimals));
}

QString admittanceText(Complex y)
{
    const auto siemens = [](double value) { return formatEngineering(value, QStringLiteral("S"), 3); };
    return QStringLiteral("%1 %2 j%3").arg(siemens(y.real()), signText(y.imag()), siemens(std::abs(y.imag())));
}

// NaN fails the comparison and so counts as no component. The limits also keep reactanceText from
// dividing by zero.
bool isComponent(double x, double freqHz)
{
    return std::abs(x) >= kNegligibleOhms && freqHz > 0.0;
}

} // namespace

const QList<SmithReadoutInfo>& smithReadoutFormats()
{
    using enum SmithReadout;
    static const QList<SmithReadoutInfo> formats{
        {RplusLC, "R + L/C"}, {RjX, "R + jX"},     {GjB, "G + jB"},     {RpjXp, "Rp + jXp"},
        {RpLC, "Rp + L/C"},   {LinAngle, "Lin ∠"}, {LogAngle, "Log ∠"}, {ReIm, "Re + Im"},
    };
    return formats;
}

QString formatTraceValue(TraceFormat format, double value)
{
    using enum TraceFormat;
    // An infinite SWR is a result with its own text; other values that are not finite read as
    // missing.
    if (!std::isfinite(value))
        return format == Swr && std::isinf(value) ? QStringLiteral("∞ (|Γ| ≥ 1)") : noValue();
    switch (format) {
    case LogMag:
    case ReturnLoss:
    case MismatchLoss:
    case Gain:
        return QStringLiteral("%1 dB").arg(fixed(value, 2));
    case Phase:
    case UnwrappedPhase:
    case ZPhase:
        return QStringLiteral("%1°").arg(fixed(value, 2));
    case Swr:
        return fixed(value, 3);
    case Linear:
    case Real:
    case Imag:
        return fixed(value, 4);
    case QFactor:
        return fixed(value, 2);
    default:
        // Delay, impedance, admittance and component formats span many decades, so they take an
        // engineering prefix, with the unit from the format table.
        return formatEngineering(value, traceFormatInfo(format).unit, 4);
    }
}

QString reactanceText(double x, double freqHz)
{
    if (!isComponent(x, freqHz))
        return noValue();
    // Solves x = ωL or x = −1 / (ωC). At 100 MHz, 25 Ω gives 39.8 nH and −25 Ω gives 63.7 pF.
    const double omega = kTwoPi * freqHz;
    return x > 0.0 ? formatEngineering(x / omega, QStringLiteral("H"), 3)
                   : formatEngineering(-1.0 / (omega * x), QStringLiteral("F"), 3);
}

QString componentText(double x, double freqHz)
{
    // Checked here as well, or a missing component would read "L —" or "C —".
    if (!isComponent(x, freqHz))
        return noValue();
    return (x > 0.0 ? QStringLiteral("L ") : QStringLiteral("C ")) + reactanceText(x, freqHz);
}

QString smithReadoutText(const SweepPoint& point, SParam param, SmithReadout mode)
{
    const Complex s = sParameter(point, param);
    const Complex z = impedanceFromS(s, isReflection(param));
    const Complex parallel = parallelEquivalent(z);
    switch (mode) {
    case SmithReadout::LinAngle:
        return QStringLiteral("%1 ∠ %2°").arg(fixed(std::abs(s), 4), fixed(phaseDegrees(s), 2));
    case SmithReadout::LogAngle:
        return QStringLiteral("%1 dB ∠ %2°").arg(fixed(toDb(std::abs(s)), 2), fixed(phaseDegrees(s), 2));
    case SmithReadout::ReIm:
        return cartesianText(s, 4);
    case SmithReadout::RjX:
        return QStringLiteral("%1 Ω").arg(cartesianText(z, 2));
    case SmithReadout::GjB:
        return admittanceText(1.0 / z);
    case SmithReadout::RpjXp:
        return QStringLiteral("%1 ∥ %2j%3 Ω")
            .arg(fixed(parallel.real(), 2), signText(parallel.imag()), fixed(std::abs(parallel.imag()), 2));
    case SmithReadout::RpLC:
        return QStringLiteral("%1 Ω ∥ %2").arg(fixed(parallel.real(), 2), reactanceText(parallel.imag(), point.freq));
    case SmithReadout::RplusLC:
        // Leaves the switch for the return below, which also catches ids that match no case, such
        // as one from a settings file.
        break;
    }
    return QStringLiteral("%1 Ω (%2)").arg(cartesianText(z, 2), reactanceText(z.imag(), point.freq));
}
