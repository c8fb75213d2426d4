/*
 * Tests how a sweep request is cut into segments, and how the runner measures these on a scripted
 * analyser, joins them, averages passes and rejects bad data. The fixture's script alters what
 * each device call returns, while its lists and flags record partial results and request a stop.
 */
#include "core/device/sweep_runner.h"
#include "tests/support/printers.h"
#include "tests/support/scripted_vna.h"

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::FieldsAre;

namespace {

constexpr auto kBadGrid = "Sweep returned an invalid or inconsistent frequency grid.";

SweepRequest logarithmic(int points, double start = 1e6, double stop = 1e9)
{
    return {start, stop, points, SweepMode::Logarithmic};
}

class SweepRunnerTest : public testing::Test
{
protected:
    // With the default interval of 0 each new point is reported at once, which the tests that
    // count partial lists rely on.
    SweepResult run(const SweepRequest& request, int partialIntervalMs = 0)
    {
        const auto keep = [this](const Sweep& points) { partials.append(points); };
        return SweepRunner(vna, request, {[this] { return cancelled; }, keep, partialIntervalMs}).run();
    }

    // Declared before vna, which is built from it; tests set script.edit afterwards and vna still
    // follows it.
    Script script;
    ScriptedVna vna{script};
    QList<Sweep> partials;
    bool cancelled = false;
};

} // namespace

TEST(SweepPlan, ClampsThePointsExceptInZeroSpan)
{
    EXPECT_THAT(planSegments({1e6, 2e6, 1}, 101), ElementsAre(FieldsAre(1e6, 2e6, 2)));
    EXPECT_THAT(planSegments({1e6, 2e6, 5000}, 101), ElementsAre(FieldsAre(1e6, 2e6, 101)));
    // Zero span ignores start and stop, sits at the request's own frequency of 7 MHz and may
    // exceed the device's 101 points.
    EXPECT_THAT(planSegments({1e6, 2e6, 5000, SweepMode::ZeroSpan, 1, 7e6}, 101),
                ElementsAre(FieldsAre(7e6, 7e6, 5000)));
}

TEST(SweepPlan, CutsALogarithmicSweepIntoAtMost32Segments)
{
    EXPECT_THAT(planSegments(logarithmic(19), 1001), ElementsAre(FieldsAre(1e6, 1e9, 19)));
    // A start of 0 has no logarithm, so the request stays one segment.
    EXPECT_THAT(planSegments(logarithmic(201, 0.0), 1001), ElementsAre(FieldsAre(0.0, 1e9, 201)));

    const QList<SweepSegment> segments = planSegments(logarithmic(330), 1001);
    ASSERT_EQ(segments.size(), 32);
    // Neighbouring segments share their joint, so 330 points need 330 + 31 = 361 readings: 32 * 11
    // + 9, which gives the first nine segments one more.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(segments[i].points, i < 9 ? 12 : 11) << i;
}

TEST(SweepPlan, ALogarithmicSweepKeepsItsExactEnds)
{
    const QList<SweepSegment> segments = planSegments(logarithmic(501, 2.9e6, 6e9), 4501);
    // Compared exactly: ends recomputed through powers or logarithms could be off by a rounding
    // error.
    EXPECT_EQ(segments.first().start, 2.9e6);
    EXPECT_EQ(segments.last().stop, 6e9);
}

TEST_F(SweepRunnerTest, JoinsSegmentsOnTheLogarithmicGridAndReportsEachNewPoint)
{
    const Sweep points = run(logarithmic(201)).points;
    EXPECT_EQ(vna.segments().size(), 20);
    ASSERT_EQ(points.size(), 201);
    // The 20 segments have 11 points each, so every tenth point is a joint or an end and lies on
    // the logarithmic grid.
    for (int i = 0; i <= 200; i += 10)
        EXPECT_NEAR(points[i].freq, 1e6 * std::pow(1000.0, i / 200.0), 1e-3) << i;

    // The complete list of 201 points arrives only as the result, not as a partial one.
    ASSERT_EQ(partials.size(), 200);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(partials[i], points.first(i + 1)) << i;
}

TEST_F(SweepRunnerTest, HoldsPartialListsBackDuringTheirInterval)
{
    EXPECT_EQ(run({1e6, 2e6, 101}, 3'600'000).points.size(), 101);
    EXPECT_TRUE(partials.isEmpty());
}

TEST_F(SweepRunnerTest, AveragesPassesOnTheGridOfTheFirst)
{
    // Passes 2 to 4 are 0.5 Hz off at the first point, which is tolerated. Their S11 values 1, 2,
    // 3 and 4 average to 2.5, and the frequency stays that of pass 1.
    script.edit = [](int call, Sweep& points, QString*) { points[0].freq += call > 1 ? 0.5 : 0.0; };
    EXPECT_THAT(run({1e6, 2e6, 2, SweepMode::Linear, 4}).points,
                ElementsAre(SweepPoint{1e6, 2.5, 5.0, 7.5, 10.0}, SweepPoint{2e6, 2.5, 5.0, 7.5, 10.0}));
    EXPECT_TRUE(partials.isEmpty());
}

TEST_F(SweepRunnerTest, AcceptsEqualFrequenciesInZeroSpan)
{
    EXPECT_EQ(sweepFrequencies(run({0.0, 1.0, 50, SweepMode::ZeroSpan, 2, 100e6}).points), QList<double>(50, 100e6));
}

TEST_F(SweepRunnerTest, OneBadPassFailsTheWholeSweep)
{
    struct Case
    {
        std::function<void(Sweep&, QString*)> spoil;
        const char* error;
        bool deviceSilent;
    };
    const Case cases[] = {
        {[](Sweep& points, QString*) { points.removeLast(); }, "Sweep returned 100 of 101 points.", false},
        {[](Sweep& points, QString*) { points.clear(); }, "Sweep returned 0 of 101 points.", true},
        {[](Sweep&, QString* error) { *error = "Broken."; }, "Broken.", true},
        {[](Sweep& points, QString*) { points[0].freq = qQNaN(); }, kBadGrid, false},
        {[](Sweep& points, QString*) { points[9].freq = points[8].freq; }, kBadGrid, false},
        {[](Sweep& points, QString*) { points[100].freq += 1.5; }, kBadGrid, false},
    };
    for (const Case& test : cases) {
        script.edit = [&](int call, Sweep& points, QString* error) {
            // The call count runs on from case to case. Each run ends at its second pass, the
            // spoiled one, so the next run again starts with an odd, good call. A run that went on
            // to its third pass would upset this for the cases after it.
            if (call % 2 == 0)
                test.spoil(points, error);
        };
        // In steps of 1 Hz a repeated frequency is still within the tolerance between passes.
        EXPECT_THAT(run({1000.0, 1100.0, 101, SweepMode::Linear, 3}), FieldsAre(Sweep(), test.error, test.deviceSilent))
            << &test - cases;
    }
}

TEST_F(SweepRunnerTest, StopsAtTheNextSegmentAndTakesItsCallbacksBack)
{
    // The stop is requested during the third of 20 segments; that one still completes, and a
    // fourth is not begun.
    script.edit = [this](int call, Sweep&, QString*) { cancelled = call == 3; };
    EXPECT_TRUE(run(logarithmic(201)).points.isEmpty());
    EXPECT_EQ(vna.segments().size(), 3);

    QString error;
    // The runner no longer exists here, and a callback it had left in vna would outlive it.
    EXPECT_EQ(vna.sweep(1e6, 2e6, 11, &error).size(), 11);
}
