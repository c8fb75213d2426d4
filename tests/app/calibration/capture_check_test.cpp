/*
 * Checks when a sweep taken for a calibration standard is accepted and which fault is reported
 * otherwise. Each case pairs an expectation with a made-up sweep that is flat and zero unless the
 * test alters it. The tests cover the order of the checks, the tolerance at the ends of the
 * frequency range, and the comparison with the sweep from before the standard was selected.
 */
#include "app/calibration/capture_check.h"
#include "core/base/units.h"
#include "tests/support/calibration_bench.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

namespace {

constexpr quint64 kId = 7;
const QString kIncomplete = "Capture sweep returned an incomplete trace.";
const QString kUnchanged = "Capture sweep did not change after the standard was selected.";

Sweep flatSweep(int points)
{
    Sweep sweep;
    for (const double f : linearGrid(1e6, 900e6, points))
        sweep.append({f, {}, {}, {}, {}});
    return sweep;
}

ExpectedCapture expecting(int points, DeviceKind device = DeviceKind::Kestel, SweepMode mode = SweepMode::Linear)
{
    return {kId, {.start = 1e6, .stop = 900e6, .points = points, .mode = mode}, device, {}};
}

// An accepted capture has no fault and comes out as empty text, so both outcomes can be compared
// as strings.
QString faultOf(const ExpectedCapture& expected, const Sweep& points)
{
    return checkCapture(expected, kId, points, {}).value_or(CaptureFault()).text;
}

TEST(CaptureCheck, ReportsTheFirstFault)
{
    // This capture also has an error and no points, yet the wrong identity is what gets reported.
    // With the right identity, the error comes before the missing points.
    EXPECT_EQ(checkCapture(expecting(11), kId + 1, {}, "Timeout").value().text,
              "Capture sweep identity did not match.");
    const CaptureFault failed = checkCapture(expecting(11), kId, {}, "Timeout").value();
    EXPECT_EQ(failed.text, "Standard capture failed: {0}");
    EXPECT_EQ(failed.args, QStringList{"Timeout"});
    EXPECT_EQ(faultOf(expecting(11), flatSweep(10)), kIncomplete);
    // Nothing expected and nothing delivered is still incomplete, although the counts agree.
    EXPECT_EQ(faultOf(expecting(0), {}), kIncomplete);
    EXPECT_EQ(faultOf(expecting(11), flatSweep(11)), "");
}

TEST(CaptureCheck, OnlyAMorvaMayEndOffByItsRoundedSteps)
{
    using enum DeviceKind;
    // Offsets are in hertz. The Kestel passes at 1 and fails at 1.5, as does the start of a Morva
    // sweep. The stop of a linear Morva sweep may be 51 off over 100 steps: half a hertz per step
    // and 1 more. In logarithmic mode ten times the steps raise the limit from about 6 to about
    // 16.5, not tenfold.
    const struct
    {
        DeviceKind device;
        SweepMode mode;
        int points;
        double startOff, stopOff;
        bool accepted;
    } cases[] = {
        {Kestel, SweepMode::Linear, 101, 1, -1, true},        {Kestel, SweepMode::Linear, 101, 0, 1.5, false},
        {Kestel, SweepMode::Linear, 101, 0, kNaN, false},     {Morva, SweepMode::Linear, 101, 1.5, 0, false},
        {Morva, SweepMode::Linear, 101, 0, -51, true},        {Morva, SweepMode::Linear, 101, 0, 51.5, false},
        {Morva, SweepMode::Logarithmic, 101, 0, 6, true},     {Morva, SweepMode::Logarithmic, 101, 0, 6.5, false},
        {Morva, SweepMode::Logarithmic, 1001, 0, 16.5, true}, {Morva, SweepMode::Logarithmic, 1001, 0, 17, false},
    };
    // By reference, because the case number in the message comes from the element's address.
    for (const auto& c : cases) {
        Sweep points = flatSweep(c.points);
        points.first().freq += c.startOff;
        points.last().freq += c.stopOff;
        EXPECT_EQ(faultOf(expecting(c.points, c.device, c.mode), points), c.accepted ? "" : kIncomplete)
            << "case " << &c - cases;
    }
}

TEST(CaptureCheck, RefusesASweepWhoseMedianPointHasNotMoved)
{
    // The changes are sorted and the one at index n / 2 decides. With 4 points, 2 moved give 0, 0,
    // 1, 1 and pass, while 1 moved gives 0, 0, 0, 1 and fails. With 5 points it takes 3. The first
    // two cases place the threshold between 1e-12 and 2e-12.
    const struct
    {
        int points, moved;
        double by;
        bool accepted;
    } cases[] = {{4, 4, 1e-12, false}, {4, 4, 2e-12, true}, {4, 2, 1, true},
                 {4, 1, 1, false},     {5, 2, 1, false},    {5, 3, 1, true}};
    for (const auto& c : cases) {
        ExpectedCapture expected = expecting(c.points);
        expected.before = flatSweep(c.points);
        Sweep points = expected.before;
        // Alternates between two parameters, so in the case of 2 moved points out of 4 each
        // parameter moves at one point only. It passes because a point counts as moved whichever
        // parameter changed.
        for (int i = 0; i < c.moved; ++i)
            (i % 2 ? points[i].s22 : points[i].s21) = c.by;
        EXPECT_EQ(faultOf(expected, points), c.accepted ? "" : kUnchanged) << "case " << &c - cases;
    }

    ExpectedCapture afterOtherLength = expecting(4);
    // A sweep of another length cannot be compared point by point, so even an unchanged flat trace
    // passes.
    afterOtherLength.before = flatSweep(5);
    EXPECT_EQ(faultOf(afterOtherLength, flatSweep(4)), "");
}

} // namespace
