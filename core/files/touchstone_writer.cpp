/*
 * Builds Touchstone text in memory for one-port and two-port sweeps. writeS1p and writeS2p start
 * from touchstoneHeader, then append one line per sweep point, whose values pass through
 * numberPair in the chosen format. A number that is not finite does not stop the writing: the text
 * is completed, and the index of the first such point goes back to the caller.
 */
#include "core/base/units.h"
#include "core/files/number_text.h"
#include "core/files/touchstone.h"

#include <QDateTime>

#include <cmath>

namespace {

constexpr int kDecimals = 9;
// A magnitude of zero has no finite logarithm, and writeS2p itself writes zeros for S22 when
// twoPort is false.
constexpr double kWrittenMagnitudeFloor = 1e-15; // −300 dB
constexpr qsizetype kS1pLineChars = 64;
constexpr qsizetype kS2pLineChars = 160;

QStringView formatKeyword(TouchstoneFormat format)
{
    return format == TouchstoneFormat::MA ? u"MA" : format == TouchstoneFormat::DB ? u"DB" : u"RI";
}

std::pair<double, double> numberPair(TouchstoneFormat format, Complex value)
{
    if (format == TouchstoneFormat::MA)
        return {std::abs(value), phaseDegrees(value)};
    if (format == TouchstoneFormat::DB)
        return {toDb(std::abs(value), kWrittenMagnitudeFloor), phaseDegrees(value)};
    return {value.real(), value.imag()};
}

/// False when a number that it appended is not finite.
bool appendPair(QString& out, TouchstoneFormat format, Complex value)
{
    const auto [first, second] = numberPair(format, value);
    for (const double number : {first, second}) {
        out += u' ';
        appendScientific(out, number, kDecimals);
    }
    return std::isfinite(first) && std::isfinite(second);
}

/// Appends one data line. False when a number in it is not finite.
bool appendLine(QString& out, TouchstoneFormat format, double freqHz, std::initializer_list<Complex> values)
{
    appendFrequency(out, freqHz);
    bool finite = std::isfinite(freqHz);
    // With && in place of &= the values after a bad one would not be appended, and the line would
    // lack columns.
    for (const Complex value : values)
        finite &= appendPair(out, format, value);
    out += u'\n';
    return finite;
}

// A caller that does not need the position passes null. The index counts from 0; −1 means that all
// numbers were finite.
void report(qsizetype* nonFinitePoint, qsizetype index)
{
    if (nonFinitePoint)
        *nonFinitePoint = index;
}

} // namespace

QString touchstoneHeader(TouchstoneFormat format, const QStringList& comments, double z0)
{
    QString out = QStringLiteral("! Quarlyn %1\n").arg(QDateTime::currentDateTime().toString(Qt::ISODate));
    // A line break inside a comment would start a line without the leading '!', which a reader
    // would take for data.
    for (QString comment : comments)
        out += QStringLiteral("! %1\n").arg(comment.replace(u'\r', u' ').replace(u'\n', u' '));
    return out + QStringLiteral("# Hz S %1 R %2\n").arg(formatKeyword(format), QString::number(z0, 'g', 12));
}

void appendTouchstonePair(QString& out, TouchstoneFormat format, Complex value)
{
    appendPair(out, format, value);
}

QString writeS1p(const Sweep& points, TouchstoneFormat format, const QStringList& comments, double z0,
                 qsizetype* nonFinitePoint)
{
    QString out = touchstoneHeader(format, comments, z0);
    out.reserve(out.size() + points.size() * kS1pLineChars);
    qsizetype firstNonFinite = -1;
    for (qsizetype i = 0; i < points.size(); ++i) {
        // appendLine stands first in the condition because it must run for all points, also after
        // a bad one was found.
        if (!appendLine(out, format, points[i].freq, {points[i].s11}) && firstNonFinite < 0)
            firstNonFinite = i;
    }
    report(nonFinitePoint, firstNonFinite);
    return out;
}

QString writeS2p(const Sweep& points, TouchstoneFormat format, const QStringList& comments, bool twoPort, double z0,
                 qsizetype* nonFinitePoint)
{
    QString out = touchstoneHeader(format, comments, z0);
    out.reserve(out.size() + points.size() * kS2pLineChars);
    qsizetype firstNonFinite = -1;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const SweepPoint& point = points[i];
        // Two-port Touchstone data has S21 before S12. Without twoPort, S21 also fills the S12
        // column and zero the S22 column, so the line keeps its nine numbers.
        const bool finite =
            appendLine(out, format, point.freq,
                       {point.s11, point.s21, twoPort ? point.s12 : point.s21, twoPort ? point.s22 : Complex()});
        if (!finite && firstNonFinite < 0)
            firstNonFinite = i;
    }
    report(nonFinitePoint, firstNonFinite);
    return out;
}
