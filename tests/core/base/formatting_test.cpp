/*
 * Checks the texts shown for values and frequencies, and the parsers that read such text back.
 * Formatting and parsing go through tables, most of them under a CommaLocale, so a decimal point
 * must stay a point whatever the locale says. The two parsers differ in their prefixes:
 * frequencies ignore case, SI values do not.
 */
#include "core/base/formatting.h"
#include "core/base/units.h"
#include "tests/support/comma_locale.h"
#include "tests/support/printers.h"

#include <optional>

#include <gtest/gtest.h>

namespace {

using ParseCases = std::initializer_list<std::pair<const char*, std::optional<double>>>;

// Runs one parser over a table in which an empty optional stands for text that must be refused,
// with a result of 0.
void expectParses(double (*parse)(const QString&, bool*), ParseCases cases)
{
    const CommaLocale locale;
    for (const auto& [text, expected] : cases) {
        // Starts as the opposite of the expected answer, so a parser that forgets to set the flag
        // fails.
        bool ok = !expected;
        EXPECT_DOUBLE_EQ(parse(text, &ok), expected.value_or(0.0)) << text;
        EXPECT_EQ(ok, expected.has_value()) << text;
    }
}

TEST(Formatting, EngineeringPicksPrefixAndDecimals)
{
    const CommaLocale locale;
    // 999999.6 would round to 1000.000 kΩ and therefore moves up to 1.000 MΩ. Above tera the
    // digits grow instead, below femto an exponent takes over, and values that are not finite lose
    // their unit.
    const std::tuple<double, const char*, int, const char*> cases[] = {
        {1234, "Ω", 4, "1.234 kΩ"},
        {47e-12, "F", 3, "47.0 pF"},
        {2.2e-6, "H", 3, "2.20 \u00b5H"},
        {0.5, "", 3, "500 m"},
        {-2.5, "dB", 4, "-2.500 dB"},
        {999999.6, "Ω", 4, "1.000 MΩ"},
        {5e15, "Hz", 4, "5000.0 THz"},
        {1e-16, "F", 3, "1.00e-16 F"},
        {0, "dB", 4, "0 dB"},
        {0, "", 4, "0"},
        {kInfinity, "Ω", 4, "∞"},
        {-kInfinity, "Ω", 4, "\u2212∞"},
        {kNaN, "Ω", 4, "\u2014"},
    };
    for (const auto& [value, unit, digits, expected] : cases)
        EXPECT_EQ(formatEngineering(value, unit, digits), expected);
}

TEST(Formatting, FrequenciesInFullAndCompact)
{
    // The prefix is chosen before rounding, so 999.7 stays in hertz and reads 1000. The kHz texts
    // keep three decimals even when six are asked for, and the compact form drops trailing zeros.
    const std::tuple<double, const char*, const char*> cases[] = {
        {1.5e9, "1.500000 GHz", "1.5G"},   {433.92e6, "433.920000 MHz", "433.92M"},
        {100e6, "100.000000 MHz", "100M"}, {-2e6, "-2.000000 MHz", "-2M"},
        {1234, "1.234 kHz", "1.23k"},      {1000, "1.000 kHz", "1k"},
        {999.7, "1000 Hz", "1000"},        {50, "50 Hz", "50"},
    };
    for (const auto& [hz, full, compact] : cases) {
        EXPECT_EQ(formatFrequency(hz, 6), full);
        EXPECT_EQ(formatFrequencyCompact(hz), compact);
    }
    EXPECT_EQ(formatFrequency(1.5e9, 2), "1.50 GHz");
}

TEST(Formatting, ParsesFrequencies)
{
    // A small m is mega here, so "10 m" is 1e7. An unfinished exponent is dropped ("5e+" is 5),
    // and unknown text passes after a space but not when it touches the number. A number too large
    // for a double is refused.
    expectParses(parseFrequency, {{"2.4G", 2.4e9},
                                  {" 2.4 ghz ", 2.4e9},
                                  {"10 m", 1e7},
                                  {"100kHz", 1e5},
                                  {"1e3k", 1e6},
                                  {"25E-1M", 2.5e6},
                                  {"-5k", -5e3},
                                  {"+.5M", 5e5},
                                  {"5e+", 5},
                                  {"100Hz", 100},
                                  {"100 xyz", 100},
                                  {"", {}},
                                  {"abc", {}},
                                  {"+", {}},
                                  {"1.2.3", {}},
                                  {"100x", {}},
                                  {"1,5", {}},
                                  {"1e999", {}}});
}

TEST(Formatting, ParsesSiValuesWithTheirSign)
{
    // Case matters here: 2m is 0.002 and 2M is 2e6, while 10K is refused, as are exponents and T.
    expectParses(parseSiValue, {{"4.7n", 4.7e-9},
                                {"4.7 µ", 4.7e-6},
                                {"4.7u", 4.7e-6},
                                {"2m", 2e-3},
                                {"2M", 2e6},
                                {"50", 50},
                                {"-3k", -3e3},
                                {"10K", {}},
                                {"1T", {}},
                                {"1e3", {}},
                                {"k", {}},
                                {"", {}}});
}

} // namespace
