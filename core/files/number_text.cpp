/*
 * Appends numbers to a string through `std::to_chars`, which ignores the locale, with one shared
 * helper that the public functions call with their format and precision.
 */
#include "core/files/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

void append(QString& out, double value, std::chars_format format, int precision)
{
    // The sign of a zero or a NaN means nothing to a reader.
    if (value == 0.0 || std::isnan(value))
        value = std::abs(value);
    // Enough for 17 significant digits with sign, point and exponent, 24 characters; a much higher
    // precision would need more room.
    std::array<char, 32> buffer{};
    const char* end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format, precision).ptr;
    out.append(QLatin1StringView(buffer.data(), end));
}

} // namespace

void appendGeneral(QString& out, double value, int significantDigits)
{
    append(out, value, std::chars_format::general, significantDigits);
}

void appendScientific(QString& out, double value, int decimals)
{
    append(out, value, std::chars_format::scientific, decimals);
}

void appendFrequency(QString& out, double hz)
{
    appendGeneral(out, hz, std::numeric_limits<double>::max_digits10);
}
