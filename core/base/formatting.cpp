/*
 * Writes numbers for display and reads typed ones back. The formatters take the largest unit that
 * the value reaches, from tables sorted from large to small. The parsers shorten a view of the
 * text from the front: the number, an exponent for frequencies, then a suffix that must be known.
 * An empty optional marks a refused part, and scaledOrZero turns the parts into the result and the
 * `ok` flag.
 */
#include "core/base/formatting.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace {

struct SiPrefix
{
    double factor;
    QStringView symbol;
};

// The factors must keep falling, because formatEngineering takes the first row that fits. Tera
// must stay first, because valueFactor skips that row by its position.
constexpr std::array<SiPrefix, 10> kSiPrefixes{{
    {1e12, u"T"},
    {1e9, u"G"},
    {1e6, u"M"},
    {1e3, u"k"},
    {1.0, u""},
    {1e-3, u"m"},
    {1e-6, u"µ"},
    {1e-9, u"n"},
    {1e-12, u"p"},
    {1e-15, u"f"},
}};

/// Lets a value that is about to round up to the next prefix take that prefix.
constexpr double kPrefixSlack = 0.9999995;

struct FrequencyUnit
{
    double factor;
    QStringView prefix;
    int maxDecimals;
    int compactDecimals;
};

constexpr std::array<FrequencyUnit, 3> kFrequencyUnits{{{1e9, u"G", 6, 3}, {1e6, u"M", 6, 3}, {1e3, u"k", 3, 2}}};

FrequencyUnit frequencyUnit(double hz)
{
    for (const FrequencyUnit& unit : kFrequencyUnits) {
        if (std::abs(hz) >= unit.factor)
            return unit;
    }
    // Anything below 1 kHz, zero and NaN included, is shown in whole hertz.
    return {1.0, u"", 0, 0};
}

/// Takes an optional sign and the digits after it (and dots, if allowed) off the front of `text`.
QStringView takeSignedDigits(QStringView& text, bool withDots)
{
    qsizetype end = text.startsWith(u'+') || text.startsWith(u'-') ? 1 : 0;
    // All dots are taken, so "1.2.3" fails as one number instead of leaving ".3" behind as a
    // suffix.
    while (end < text.size() && (text[end].isDigit() || (withDots && text[end] == u'.')))
        ++end;
    const QStringView taken = text.first(end);
    text = text.sliced(end);
    return taken;
}

std::optional<double> takeDecimal(QStringView& text)
{
    bool ok = false;
    const double number = takeSignedDigits(text, true).toDouble(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

/// The factor of an "e-3" at the front of `text`. An exponent without digits counts as 0.
double takeExponentFactor(QStringView& text)
{
    if (!text.startsWith(u'e', Qt::CaseInsensitive))
        return 1.0;
    text = text.sliced(1);
    return std::pow(10.0, takeSignedDigits(text, false).toDouble());
}

std::optional<double> frequencyFactor(QStringView suffix)
{
    QStringView prefix = suffix.trimmed();
    // Removing the unit lets "G" and "GHz" match the same row.
    if (prefix.endsWith(u"Hz", Qt::CaseInsensitive))
        prefix.chop(2);
    for (const FrequencyUnit& unit : kFrequencyUnits) {
        if (prefix.compare(unit.prefix, Qt::CaseInsensitive) == 0)
            return unit.factor;
    }
    // Only the first character is tested: "50 Hertz" counts as plain hertz, while "50x" is
    // refused.
    if (suffix.isEmpty() || QStringView(u" HhZz").contains(suffix.front()))
        return 1.0;
    return std::nullopt;
}

/// Every prefix below tera may be typed after a component value, and "u" for "µ".
std::optional<double> valueFactor(QStringView suffix)
{
    const QStringView symbol = suffix.trimmed() == u"u" ? u"µ" : suffix.trimmed();
    // An empty suffix matches the row with factor 1, so a bare number is accepted. The match is
    // exact, so "10kΩ" is refused.
    const auto row = std::ranges::find(kSiPrefixes.begin() + 1, kSiPrefixes.end(), symbol, &SiPrefix::symbol);
    return row != kSiPrefixes.end() ? std::optional(row->factor) : std::nullopt;
}

double scaledOrZero(std::optional<double> number, std::optional<double> factor, bool* ok)
{
    // A missing part becomes NaN, so the one test for finiteness refuses both unreadable text and
    // overflow such as "1e999".
    const double value = number && factor ? *number * *factor : std::nan("");
    if (ok)
        *ok = std::isfinite(value);
    return std::isfinite(value) ? value : 0.0;
}

} // namespace

QString formatEngineering(double value, const QString& unit, int digits)
{
    // NaN and infinity must leave before the loop: neither is below a factor, so the first row
    // would accept them.
    if (std::isnan(value))
        return QStringLiteral("—");
    if (std::isinf(value))
        return value > 0.0 ? QStringLiteral("∞") : QStringLiteral("−∞");
    if (value == 0.0)
        return (QStringLiteral("0 ") + unit).trimmed();

    for (const SiPrefix& prefix : kSiPrefixes) {
        // With four digits, 999.9999 lies above the limit of 999.9995 and is written as "1.000 k"
        // rather than "1000.0".
        if (std::abs(value) < prefix.factor * kPrefixSlack)
            continue;
        const double scaled = value / prefix.factor;
        // Digits before the point use up part of `digits`: of four, 1.234 leaves three decimals
        // and 123.4 leaves one. The lower limit of 0 covers a `digits` smaller than the whole
        // part.
        const int wholeDigits = std::abs(scaled) >= 100.0 ? 3 : std::abs(scaled) >= 10.0 ? 2 : 1;
        const QString number = QString::number(scaled, 'f', std::max(digits - wholeDigits, 0));
        return QStringLiteral("%1 %2%3").arg(number, prefix.symbol, unit).trimmed();
    }
    // Values too small for the femto row are written in scientific form, such as "1.234e-16".
    return QStringLiteral("%1 %2").arg(QString::number(value, 'e', digits - 1), unit).trimmed();
}

QString formatFrequency(double hz, int decimals)
{
    const FrequencyUnit unit = frequencyUnit(hz);
    const QString number = QString::number(hz / unit.factor, 'f', std::min(decimals, unit.maxDecimals));
    return QStringLiteral("%1 %2Hz").arg(number, unit.prefix);
}

QString formatFrequencyCompact(double hz)
{
    const FrequencyUnit unit = frequencyUnit(hz);
    QString text = QString::number(hz / unit.factor, 'f', unit.compactDecimals);
    // Zeros may go only after a decimal point; otherwise "50" would shrink to "5".
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text.append(unit.prefix);
}

double parseFrequency(const QString& text, bool* ok)
{
    QStringView rest = QStringView(text).trimmed();
    std::optional<double> number = takeDecimal(rest);
    // The exponent must be taken off before the suffix is examined, or "1e6" would be refused for
    // its "e6".
    if (number)
        *number *= takeExponentFactor(rest);
    return scaledOrZero(number, frequencyFactor(rest), ok);
}

double parseSiValue(const QString& text, bool* ok)
{
    QStringView rest = QStringView(text).trimmed();
    const std::optional<double> number = takeDecimal(rest);
    // No exponent is read here, so "1e3" leaves "e3" and is refused.
    return scaledOrZero(number, valueFactor(rest), ok);
}
