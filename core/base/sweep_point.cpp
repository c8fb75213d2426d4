/*
 * Names S-parameters and copies one column out of a sweep, the frequencies or one S-parameter, so
 * that entry i of the list belongs to point i.
 */
#include "core/base/sweep_point.h"

#include <algorithm>

QString sParamName(SParam param)
{
    switch (param) {
    case SParam::S21:
        return QStringLiteral("S21");
    case SParam::S12:
        return QStringLiteral("S12");
    case SParam::S22:
        return QStringLiteral("S22");
    case SParam::S11:
        // S11 shares the final return with numbers outside the enumeration.
        break;
    }
    return QStringLiteral("S11");
}

QList<double> sweepFrequencies(const Sweep& sweep)
{
    QList<double> freqs(sweep.size());
    std::ranges::transform(sweep, freqs.begin(), &SweepPoint::freq);
    return freqs;
}

QList<Complex> sweepValues(const Sweep& sweep, SParam param)
{
    QList<Complex> values(sweep.size());
    std::ranges::transform(sweep, values.begin(), [param](const SweepPoint& point) { return point.value(param); });
    return values;
}
