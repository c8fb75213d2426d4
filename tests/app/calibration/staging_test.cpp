/*
 * Checks which parts of a calibration slot survive when one standard is measured again by hand.
 * The tests follow the order of a real capture, forgetStandard and then stageStandard, on slots
 * filled from a simulated bench whose true networks are known. One of them goes on to correct a
 * raw sweep, which shows that the remaining terms still fit together.
 */
#include "app/calibration/staging.h"
#include "core/calibration/correction.h"
#include "tests/support/calibration_bench.h"
#include "tests/support/complex_matchers.h"

#include <gtest/gtest.h>

namespace {

using enum StandardIndex;

/// A slot as an electronic calibration leaves it: standards far from ideal, which only their actual values describe.
CalibrationSlot moduleSlot(const CalibrationBench& bench)
{
    CalibrationSlot slot = bench.slot();
    // Reflection standards are described by their S11, the through connection by its S21.
    slot.stdOpen = sweepValues(bench.truth(bench.standard(ReflectStandard::Open)), SParam::S11);
    slot.stdShort = sweepValues(bench.truth(bench.standard(ReflectStandard::Short)), SParam::S11);
    slot.stdLoad = sweepValues(bench.truth(bench.standard(ReflectStandard::Load)), SParam::S11);
    slot.stdThru = sweepValues(bench.truth(bench.thru()), SParam::S21);
    slot.kit = idealKit();
    return slot;
}

TEST(Staging, AManualThruOrIsolationKeepsTheModulesReflectionTerms)
{
    const CalibrationBench bench;
    for (const StandardIndex standard : {Thru, Isolation}) {
        CalibrationSlot slot = moduleSlot(bench);
        forgetStandard(slot, standard);
        stageStandard(slot, standard, bench.measure(standard == Thru ? networks::line() : networks::reflections({})));

        // The description of the module's thru does not fit a manual one and has to go. Isolation
        // leaves it in place.
        EXPECT_EQ(slot.stdThru.isEmpty(), standard == Thru);
        // A reflection of 0.5 seen through the bench's errors must come back as 0.5, which needs
        // the actual values of the module's standards.
        const Sweep raw = bench.measure(networks::reflections(0.5));
        for (const SweepPoint& point : applyOnePortCalibration(raw, computeOnePortCalibration(slot), {}))
            EXPECT_THAT(point.s11, IsNear(0.5, 1e-9));
    }
}

TEST(Staging, AManualReflectionDropsAllThatTheModuleMeasuredEvenIfItsCaptureFails)
{
    const CalibrationBench bench;
    for (const StandardIndex standard : {Open, Short, Load}) {
        CalibrationSlot slot = moduleSlot(bench);
        forgetStandard(slot, standard);
        for (const auto* list : {&slot.open, &slot.shortStd, &slot.load, &slot.thru, &slot.thru11, &slot.stdOpen,
                                 &slot.stdShort, &slot.stdLoad, &slot.stdThru})
            EXPECT_TRUE(list->isEmpty());
        // Isolation is the one measurement that outlives a manual reflection standard.
        EXPECT_TRUE(isMeasured(slot, Isolation));
    }
}

TEST(Staging, ACaptureOnAnotherGridStartsTheSlotAfresh)
{
    const CalibrationBench bench;
    // A point 1 Hz off still counts as the same grid, and the slot keeps its own frequencies. At
    // 1.5 Hz the slot takes the new grid and loses its open.
    for (const double shiftHz : {1.0, 1.5}) {
        Sweep points = bench.measure(networks::asymmetric());
        points[3].freq += shiftHz;
        CalibrationSlot slot = bench.slot();
        stageStandard(slot, Thru, points);

        EXPECT_EQ(slot.thru, sweepValues(points, SParam::S21));
        EXPECT_EQ(slot.thru11, sweepValues(points, SParam::S11));
        EXPECT_EQ(slot.freqs, shiftHz > 1 ? sweepFrequencies(points) : bench.freqs);
        EXPECT_EQ(isMeasured(slot, Open), shiftHz <= 1);
    }
}

} // namespace
