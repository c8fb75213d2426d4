/*
 * Checks how a complex S-parameter becomes the number that a trace draws. The tests go from the
 * format table, through formatValue for one reading at one frequency, to formatValues, unwrapPhase
 * and groupDelay, which work on a whole sweep. Expected values follow from simple loads and a pure
 * 12 ns delay, while bad input has to end in NaN, a cap or a default.
 */
#include "core/analysis/trace_values.h"
#include "tests/core/analysis/circuits.h"

#include <gmock/gmock.h>

namespace {

using namespace testing;
using enum TraceFormat;

TEST(TraceFormats, AreFoundByIdAndFallBackToLogMag)
{
    ASSERT_EQ(traceFormats().size(), kTraceFormatCount);
    for (int id = 0; id < kTraceFormatCount; ++id)
        EXPECT_EQ(traceFormatInfo(TraceFormat(id)).id, TraceFormat(id));
    EXPECT_EQ(traceFormatInfo(TraceFormat(-1)).id, LogMag);
    EXPECT_EQ(defaultTraceScale(TraceFormat(kTraceFormatCount)), (TraceScale{10, 0, 11, false}));
}

TEST(TraceFormats, DecideTheKindOfTheirChart)
{
    const QList<TraceFormat> formats{LogMag, Smith, Polar, Swr, Smith};
    // The fifth format has no chart number and must be left out. Chart 0 mixes LogMag with Smith,
    // and chart 3 holds nothing, which counts as rectangular.
    const QList<int> charts{0, 0, 1, 2};
    EXPECT_EQ(paneChartKind(formats, charts, 0), ChartKind::RectangularSmith);
    EXPECT_EQ(paneChartKind(formats, charts, 1), ChartKind::Smith);
    EXPECT_EQ(paneChartKind(formats, charts, 2), ChartKind::Rectangular);
    EXPECT_EQ(paneChartKind(formats, charts, 3), ChartKind::Rectangular);
}

TEST(TraceValues, EveryScalarFormatOfAKnownLoad)
{
    // 30 + j40 Ω reflects j0.5 and has the admittance 12 − j16 mS; ω is 1e9.
    const std::pair<TraceFormat, double> cases[] = {
        {LogMag, -6.0206},    {Gain, -6.0206},
        {ReturnLoss, 6.0206}, {MismatchLoss, 1.24939},
        {Phase, 90},          {Swr, 3},
        {Linear, 0.5},        {Real, 0},
        {Imag, 0.5},          {Resistance, 30},
        {Reactance, 40},      {ZMag, 50},
        {ZPhase, 53.1301},    {QFactor, 1.33333},
        {SeriesL, 40e-9},     {SeriesC, -25e-12},
        {ParallelR, 83.3333}, {ParallelX, 62.5},
        {ParallelL, 62.5e-9}, {ParallelC, -16e-12},
        {Conductance, 0.012}, {Susceptance, -0.016},
        {YMag, 0.02},
    };
    // The tolerance is relative, so Real, expected at 0, has to be exactly 0. An inductive load
    // shows a negative SeriesC: −1 / (1e9 · 40) = −25 pF.
    for (const auto& [format, expected] : cases)
        EXPECT_NEAR(formatValue(format, {0, 0.5}, true, 1e9 / kTwoPi), expected, 1e-5 * std::abs(expected))
            << int(format);
    // Unwrapping and delay need neighbouring points, so a single reading has no value in these
    // formats.
    for (const TraceFormat format : {UnwrappedPhase, Delay, Smith, Polar, TraceFormat(99)})
        EXPECT_THAT(formatValue(format, {0, 0.5}, true, 1e6), IsNan()) << int(format);
}

TEST(TraceValues, ExtremesStayOnTheChart)
{
    // A magnitude of 0 is floored at 1e-12, which is −240 dB.
    EXPECT_DOUBLE_EQ(formatValue(LogMag, 0, true, 1e6), -240);
    EXPECT_NEAR(formatValue(MismatchLoss, 1.2, true, 1e6), 56.99, 0.01);
    // The plain formula would give 2.01 / −0.01 = −201 here.
    EXPECT_EQ(formatValue(Swr, 1.01, true, 1e6), kInfinity);
    // atan2 returns −180° for a negative zero, the same direction at the other edge of the chart.
    EXPECT_EQ(formatValue(Phase, {-1, -0.0}, true, 1e6), 180);
    // Γ = j is a pure reactance of 50 Ω: its conductance is 0, and the division by it is capped.
    EXPECT_DOUBLE_EQ(formatValue(ParallelR, {0, 1}, true, 1e6), 1e30);
    EXPECT_DOUBLE_EQ(formatValue(ParallelX, 0, true, 1e6), -1e30);
}

TEST(TraceValues, TransmissionsReadAsASeriesElement)
{
    const Sweep sweep{{1e6, reflectionOf(10), throughSeries(20), throughSeries(30), reflectionOf(40)}};
    for (const SParam param : {SParam::S11, SParam::S21, SParam::S12, SParam::S22})
        EXPECT_THAT(formatValues(sweep, param, Resistance), ElementsAre(DoubleNear(10 + 10 * int(param), 1e-9)));
    EXPECT_THAT(formatValues(sweep, SParam(4), Real), ElementsAre(IsNan()));
}

TEST(TraceValues, ALineHasItsDelayAndAStraightPhase)
{
    // Points 10 MHz apart differ by 0.12 of a turn, well below the half turn where unwrapping
    // becomes ambiguous.
    const Sweep line = sweepOf(0, 1e9, 101, [](double f) { return delayed(12e-9, f); });
    EXPECT_THAT(formatValues(line, SParam::S21, Delay), AllOf(SizeIs(101), Each(DoubleNear(12e-9, 1e-18))));
    EXPECT_NEAR(formatValues(line, SParam::S21, UnwrappedPhase).last(), -12 * 360, 1e-9);
    EXPECT_THAT(groupDelay(line.first(1), SParam::S21), ElementsAre(0));
}

TEST(TraceValues, OneBadPointBlanksOnlyItsOwnNeighbourhood)
{
    // −3 is unwrapped against 3, the last finite phase before the gap.
    EXPECT_THAT(unwrapPhase({kNaN, 3, kInfinity, -3, 3}),
                ElementsAre(IsNan(), 3, IsNan(), DoubleNear(kTwoPi - 3, 1e-12), DoubleNear(3, 1e-12)));

    Sweep line = sweepOf(0, 1e9, 101, [](double f) { return delayed(12e-9, f); });
    line[20].s21 = kNaN;
    // Point 21 still has the bad point 20 as its neighbour, so the delay must be right again from
    // 22 on.
    EXPECT_THAT(groupDelay(line, SParam::S21).sliced(22), Each(DoubleNear(12e-9, 1e-18)));
}

} // namespace
