/*
 * Builds the whole table as one string, a heading and then a line per point, noting on the way
 * where the first number that is not finite occurs.
 */
#include "core/files/csv.h"

#include "core/files/number_text.h"

#include <cmath>

namespace {

// Applies to the real and imaginary parts; frequencies are written with more digits by
// `appendFrequency`.
constexpr int kSignificantDigits = 12;

} // namespace

QString writeCsv(const Sweep& points, bool twoPort, qsizetype* nonFinitePoint)
{
    QList<SParam> columns{SParam::S11, SParam::S21};
    if (twoPort)
        columns << SParam::S12 << SParam::S22;

    QString out = QStringLiteral("Frequency Hz");
    for (const SParam param : std::as_const(columns))
        out += QStringLiteral(",%1 Re,%1 Im").arg(sParamName(param));
    out += u'\n';

    qsizetype firstNonFinite = -1;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const SweepPoint& point = points[i];
        appendFrequency(out, point.freq);
        bool finite = std::isfinite(point.freq);
        for (const SParam param : std::as_const(columns)) {
            for (const double part : {point.value(param).real(), point.value(param).imag()}) {
                out += u',';
                appendGeneral(out, part, kSignificantDigits);
                finite &= std::isfinite(part);
            }
        }
        out += u'\n';
        // Only the first index is kept, and writing goes on, so the table is complete even then.
        if (!finite && firstNonFinite < 0)
            firstNonFinite = i;
    }
    if (nonFinitePoint)
        *nonFinitePoint = firstNonFinite;
    return out;
}
