/*
 * Checks the texts shown for trace values, reactances and Smith chart markers, character by
 * character. Units, digits, signs and the dash for a missing value are all part of what is
 * compared.
 */
#include "core/analysis/readout.h"
#include "tests/core/analysis/circuits.h"
#include "tests/support/printers.h"

#include <gmock/gmock.h>

namespace {

TEST(Readout, TraceValuesCarryTheirUnit)
{
    using enum TraceFormat;
    // Infinity has a text of its own as an SWR, but is a dash as an impedance.
    const std::tuple<TraceFormat, double, const char*> cases[] = {
        {LogMag, -3.0103, "-3.01 dB"},
        {ZPhase, 45, "45.00°"},
        {Swr, 1.5, "1.500"},
        {Linear, 0.50119, "0.5012"},
        {QFactor, 12.345678, "12.35"},
        {Delay, 12.3e-9, "12.30 ns"},
        {Resistance, 52.31, "52.31 \u03a9"},
        {SeriesL, 15.915e-9 + 1e-12, "15.92 nH"},
        {Swr, kInfinity, "∞ (|Γ| ≥ 1)"},
        {Swr, kNaN, "—"},
        {ZMag, kInfinity, "—"},
    };
    for (const auto& [format, value, expected] : cases)
        EXPECT_EQ(formatTraceValue(format, value), expected);
}

TEST(Readout, ReactancesBecomeComponents)
{
    EXPECT_EQ(componentText(inductor(47e-9, 1e8).imag(), 1e8), "L 47.0 nH");
    EXPECT_EQ(componentText(capacitor(220e-12, 1e8).imag(), 1e8), "C 220 pF");
    // A reactance this close to zero counts as no component, and so does any reactance at 0 Hz.
    EXPECT_EQ(componentText(1e-10, 1e8), "—");
    EXPECT_EQ(reactanceText(100, 0), "—");
}

TEST(Readout, EverySmithMode)
{
    using enum SmithReadout;
    // S11 stands for 30 + j40 Ω and S22 for 30 - j40 Ω. S21 is read as an impedance in series
    // between the ports, so it gives 30 - j40 Ω as well. The admittance of S11 is (30 - j40) /
    // 2500, or 12 - j16 mS, hence 83.33 Ω ∥ +j62.50 Ω.
    const SweepPoint point{1e8, reflectionOf({30, 40}), throughSeries({30, -40}), {}, reflectionOf({30, -40})};
    const std::tuple<SParam, SmithReadout, const char*> cases[] = {
        {SParam::S11, RplusLC, "30.00 + j40.00 Ω (63.7 nH)"},
        {SParam::S22, SmithReadout(9), "30.00 − j40.00 Ω (39.8 pF)"},
        {SParam::S21, RjX, "30.00 − j40.00 Ω"},
        {SParam::S11, GjB, "12.0 mS − j16.0 mS"},
        {SParam::S11, RpjXp, "83.33 ∥ +j62.50 Ω"},
        {SParam::S22, RpLC, "83.33 Ω ∥ 25.5 pF"},
        {SParam::S22, LinAngle, "0.5000 ∠ -90.00°"},
        {SParam::S11, LogAngle, "-6.02 dB ∠ 90.00°"},
        {SParam::S21, ReIm, "0.7027 + j0.2162"},
    };
    for (const auto& [param, mode, expected] : cases)
        EXPECT_EQ(smithReadoutText(point, param, mode), expected);
}

TEST(Readout, AnIdealOpenReadsAsInfinite)
{
    // A reflection of exactly 1 makes the impedance formula divide by zero.
    EXPECT_EQ(smithReadoutText({1e8, 1, {}, {}, {}}, SParam::S11, SmithReadout::RplusLC), "∞ + j— Ω (—)");
}

} // namespace
