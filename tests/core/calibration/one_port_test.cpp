/*
 * Checks the calibration of an analyser that drives one port, from slot to corrected S11 and S21.
 * A bench simulates raw readings of the standards and of a network; computeOnePortCalibration
 * turns the slot into terms, and applyOnePortCalibration removes them from the raw sweep. Further
 * tests cover slots with few standards, readings that void the whole result, and the lookup of
 * terms by frequency. The last one calls solvePortTerms directly.
 */
#include "core/calibration/correction.h"
#include "core/calibration/port_terms.h"
#include "tests/core/calibration/random_errors.h"
#include "tests/support/calibration_bench.h"
#include "tests/support/complex_matchers.h"

namespace {

using testing::Each;

/// A mismatched amplifier without a way back, which an analyser with one path can measure exactly.
SweepPoint amplifier(double hz)
{
    // With S12 at 0 nothing comes back from port 2, so S11 does not depend on how that port is
    // terminated.
    const SweepPoint point = networks::asymmetric()(hz);
    return {hz, point.s11, point.s21, {}, {}};
}

/// S11 and S21 as corrected by the slot.
Sweep corrected(const CalibrationSlot& slot, const Sweep& raw)
{
    Sweep sweep = applyOnePortCalibration(raw, computeOnePortCalibration(slot), noPortExtension());
    // The amplifier's truth has zeros here, so these two parameters must not count in the
    // comparison.
    for (SweepPoint& point : sweep)
        point.s12 = point.s22 = 0.0;
    return sweep;
}

CalibrationSlot slotAtOneGigahertz()
{
    CalibrationSlot slot;
    slot.freqs = {1e9};
    return slot;
}

TEST(OnePort, RecoversANetworkFromRandomErrorBoxes)
{
    CalKit almostIdeal = idealKit();
    // A load of 51 Ω reflects 1 / 101, about 0.01. Taking this kit for an ideal one would miss the
    // limit of 1e-10 by far.
    almostIdeal.load.r = 51;
    for (const CalKit& kit : {idealKit(), genericSmaKit(), almostIdeal, lossyKit()}) {
        const CalibrationBench bench{linearGrid(1e6, 6e9, 201), randomErrors(7), kit};
        CalibrationSlot slot = bench.slot();
        slot.enhanced = true;
        EXPECT_LT(largestError(corrected(slot, bench.measure(amplifier)), bench.truth(amplifier)), 1e-10)
            << qPrintable(kit.name);
    }
}

TEST(OnePort, AModulesKnownValuesReplaceTheKit)
{
    const CalibrationBench bench;
    const SoltInput known = bench.soltInput();
    CalibrationSlot slot = bench.slot();
    // The std lists take precedence over this kit.
    slot.kit = idealKit();
    slot.enhanced = true;
    slot.stdOpen = known.actualOpenP1;
    slot.stdShort = known.actualShortP1;
    slot.stdLoad = known.actualLoadP1;
    slot.stdThru = sweepValues(known.thruTrue, SParam::S21);
    EXPECT_LT(largestError(corrected(slot, bench.measure(amplifier)), bench.truth(amplifier)), 1e-10);
}

TEST(OnePort, EnhancedResponseReadsItsOwnDelayedThruAsLossless)
{
    CalibrationBench bench;
    bench.kit = idealKit();
    bench.kit.thru.delayPs = 100;
    // The two mismatches of 0.1 leave an error of about 0.1 · 0.1 = 0.01 unless the enhanced
    // response accounts for them.
    bench.errors = [](double) { return AnalyserErrors{{{}, 0.1, 1.0, 0.1, 1.0, {}}, {}}; };
    // The measured line equals the kit's thru, whose delay must survive the correction.
    const Sweep raw = bench.measure(networks::line(100e-12));
    CalibrationSlot slot = bench.slot();

    // Without the enhanced flag the load match is not solved and stays 0.
    EXPECT_THAT(computeOnePortCalibration(slot).loadMatch, Each(0.0));
    EXPECT_GT(std::abs(std::abs(corrected(slot, raw)[0].s21) - 1.0), 0.009);

    slot.enhanced = true;
    for (const SweepPoint& point : corrected(slot, raw))
        EXPECT_THAT(point.s21, IsNear(networks::line(100e-12)(point.freq).s21, 1e-12));
}

TEST(OnePort, FewerStandardsGiveAResponseCalibration)
{
    const Sweep raw{{1e9, 0.5, 0.3, {}, {}}};
    using Slot = CalibrationSlot;
    // With open and short but no load, the open alone sets the scale: 0.5 / 0.8 = 0.625. With open
    // and load it is (0.5 − 0.1) / (0.9 − 0.1) = 0.5. The short offset by 125 ps reflects j at 1
    // GHz, a quarter turn for the round trip, which gives −j. Isolation alone is subtracted, 0.3 −
    // 0.1 = 0.2, yet does not make the calibration valid; a load alone changes nothing.
    const struct
    {
        std::function<void(Slot&)> measure;
        bool valid;
        Complex s11;
        Complex s21;
    } cases[] = {
        {[](Slot& s) { s.open = {0.8}, s.shortStd = {-0.5}; }, true, 0.625, 0.3},
        {[](Slot& s) { s.open = {0.9}, s.load = {0.1}; }, true, 0.5, 0.3},
        {[](Slot& s) { s.shortStd = {-0.5}; }, true, 1.0, 0.3},
        {[](Slot& s) { s.shortStd = {-0.5}, s.kit.shortStd.delayPs = 125; }, true, {0, -1}, 0.3},
        {[](Slot& s) { s.thru = {0.6}, s.thru11 = {0.2}, s.enhanced = true; }, true, 0.5, 0.5},
        {[](Slot& s) { s.thru = {0.6}, s.isolation = {0.1}; }, true, 0.5, 0.4},
        {[](Slot& s) { s.isolation = {0.1}; }, false, 0.5, 0.2},
        {[](Slot& s) { s.load = {0.1}; }, false, 0.5, 0.3},
    };
    for (const auto& c : cases) {
        Slot slot = slotAtOneGigahertz();
        c.measure(slot);
        EXPECT_EQ(computeOnePortCalibration(slot).valid, c.valid) << "case " << &c - cases;
        EXPECT_LT(largestError(corrected(slot, raw), {{1e9, c.s11, c.s21, {}, {}}}), 1e-14) << "case " << &c - cases;
    }
}

TEST(OnePort, OneDegeneratePointVoidsTheCalibration)
{
    // Most of these spoil index 3 and leave the other points good. The slots without a short take
    // the response path, where open minus load is the divisor.
    const std::function<void(CalibrationSlot&)> faults[] = {
        [](auto& s) { s.shortStd[3] = s.open[3]; },
        [](auto& s) { s.load[3] = s.open[3]; },
        [](auto& s) { s.thru[3] = s.isolation[3]; },
        [](auto& s) { s.load[3] = qQNaN(); },
        [](auto& s) { s.stdThru = QList<Complex>(s.freqs.size()); },
        [](auto& s) { s.shortStd = {}, s.open[3] = s.load[3]; },
        [](auto& s) { s.open.removeLast(); },
        // What the two-port solve refuses as well: an implausible port, or a thru lost in noise or leakage.
        [](auto& s) { s.shortStd[3] = s.open[3] + 1e-4; },
        [](auto& s) { s.shortStd = {}, s.load[3] = 1.01; },
        [](auto& s) { s.thru[3] = s.isolation[3] + 2e-6; },
        [](auto& s) { s.thru[3] = 0.0; },
        [](auto& s) { s.thru[3] = 0.0, s.isolation[3] = 1.3e-3; },
    };
    for (const CalKit& kit : {idealKit(), lossyKit()}) {
        for (const auto& fault : faults) {
            CalibrationSlot slot = CalibrationBench{.kit = kit}.slot();
            fault(slot);
            // The result must equal an empty calibration, so no terms of the good points may
            // remain.
            EXPECT_EQ(computeOnePortCalibration(slot), OnePortCalibration()) << "fault " << &fault - faults;
        }
    }
}

TEST(OnePort, TermsAreTakenByIndexOnTheGridAndInterpolatedOffIt)
{
    // Directivity and isolation rise by 0.1 per kHz; a raw reading of zero shows them negated.
    CalibrationSlot slot;
    slot.freqs = {1000, 2000, 3000};
    slot.load = slot.isolation = {0.1, 0.2, 0.3};
    // The open lies 1 above the load throughout, so the reflection tracking is 1 and the
    // directivity shows undivided.
    slot.open = {1.1, 1.2, 1.3};
    // 1 Hz off still counts as on the grid, so 1001 takes 0.1 unchanged. One point 2 Hz off
    // switches the whole sweep to interpolation, and the same 1001 then gives 0.1001. Beyond the
    // ends the end terms are held.
    const struct
    {
        QList<double> freqs;
        QList<double> terms;
    } cases[] = {
        {{1001, 2001, 2999}, {0.1, 0.2, 0.3}},
        {{1001, 2002, 2999}, {0.1001, 0.2002, 0.2999}},
        {{10, 1500, 2000, 9000}, {0.1, 0.15, 0.2, 0.3}},
        {{2500, 2500}, {0.25, 0.25}},
    };
    for (const auto& c : cases) {
        Sweep raw;
        Sweep expected;
        for (qsizetype i = 0; i < c.freqs.size(); ++i) {
            raw.append({c.freqs[i], {}, {}, {}, {}});
            expected.append({c.freqs[i], -c.terms[i], -c.terms[i], {}, {}});
        }
        EXPECT_LT(largestError(corrected(slot, raw), expected), 1e-14) << "case " << &c - cases;
    }
    EXPECT_TRUE(corrected(slot, {}).isEmpty());
}

TEST(PortTerms, CheckedSolveRefusesWhatItCannotTrust)
{
    const SolReflections ideal{1.0, -1.0, 0.0};
    EXPECT_TRUE(solvePortTerms({0.9, -0.8, 0.1}, ideal));
    // Three equal readings cannot tell the standards apart.
    EXPECT_FALSE(solvePortTerms({0.9, 0.9, 0.9}, ideal));
    EXPECT_FALSE(solvePortTerms({0.9, -0.8, qQNaN()}, ideal));
    // Finite, but its square overflows a double.
    EXPECT_FALSE(solvePortTerms({0.9, -0.8, 1e200}, ideal));
    // Here the known reflections nearly coincide, although the readings are distinct.
    EXPECT_FALSE(solvePortTerms({0.9, -0.8, 0.1}, {1.0, 1.0 + 1e-10, 0.0}));
    // Solvable, but the tracking is 0 and the open sits on the model's pole: the residual is 0 / 0.
    EXPECT_FALSE(solvePortTerms({1.0, 0.0, 0.0}, ideal));
}

} // namespace
