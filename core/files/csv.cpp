#include "core/files/csv.h"

#include "core/files/number_text.h"

namespace {

constexpr int kSignificantDigits = 12;

} // namespace

QString writeCsv(const Sweep& points, bool twoPort)
{
    QList<SParam> columns{SParam::S11, SParam::S21};
    if (twoPort)
        columns << SParam::S12 << SParam::S22;

    QString out = QStringLiteral("Frequency Hz");
    for (const SParam param : std::as_const(columns))
        out += QStringLiteral(",%1 Re,%1 Im").arg(sParamName(param));
    out += u'\n';

    for (const SweepPoint& point : points) {
        appendFrequency(out, point.freq);
        for (const SParam param : std::as_const(columns)) {
            for (const double part : {point.value(param).real(), point.value(param).imag()}) {
                out += u',';
                appendGeneral(out, part, kSignificantDigits);
            }
        }
        out += u'\n';
    }
    return out;
}
