#include "core/ecal/settled_capture.h"
#include "tests/support/log_capture.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

namespace {

Sweep reading(Complex s22, const QList<double>& freqs = {10, 20, 30})
{
    Sweep sweep;
    for (const double f : freqs)
        sweep.append({f, {}, {}, {}, s22});
    return sweep;
}

/// A capture whose analyser returns the queued sweeps, and fails once there are no more.
struct CaptureBench
{
    Sweep next(QString* problem)
    {
        if (!sweeps.isEmpty())
            return sweeps.takeFirst();
        *problem = "gone";
        return reading(9);
    }

    QList<Sweep> sweeps;
    QList<int> waits;
    QString error;
    ecal::SettledCapture capture{[this](double, double, int, QString* problem) { return next(problem); }, 10, 30, 3,
                                 [this](int ms) { waits.append(ms); }};
};

TEST(SettledCapture, SweepsUntilTheReadingHasChanged)
{
    const Sweep open = reading(1);
    const Sweep drifted = reading(1.019);
    const struct
    {
        QList<Sweep> sweeps;
        qsizetype pauses;
        bool confirmed;
    } cases[] = {
        {{reading(1.021)}, 0, true},
        {{open, drifted, reading(-1)}, 2, true},
        {{{}, {}, open, {}, {}, reading(-1, {10, 21, 30})}, 1, true},
        {QList<Sweep>(11, open) << drifted, 11, false},
        {{open, drifted}, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        const LogCapture log;
        CaptureBench bench;
        bench.sweeps = QList<Sweep>{open, open} + c.sweeps;
        EXPECT_EQ(bench.capture.captureSweep(), open);
        EXPECT_EQ(bench.capture.captureSweep(&bench.error), c.sweeps.last());
        EXPECT_EQ(bench.error, "");
        EXPECT_EQ(bench.waits, (QList<int>{180, 150, 180}) + QList<int>(c.pauses, 150));
        EXPECT_EQ(log.lines(LogLevel::Warning)
                      .contains("SabrelCAL relay switch not confirmed; continuing with latest reading"),
                  !c.confirmed);
        EXPECT_EQ(bench.capture.grid(), (QList<double>{10, 20, 30}));
    }
}

TEST(SettledCapture, TheFirstStandardIsTakenOnceTwoSweepsAgree)
{
    const Sweep unterminated = reading({0.6, -0.3});
    const Sweep open = reading(1);
    const Sweep halfway = reading({0.8, -0.15});
    const Sweep drifted = reading(1.019);
    QList<Sweep> restless;
    for (int cycle = 0; cycle < 6; ++cycle)
        restless << unterminated << open;
    const struct
    {
        QList<Sweep> sweeps;
        Sweep delivered;
        qsizetype pauses;
        bool confirmed = true;
    } cases[] = {
        {{open, open}, open, 1},
        {{open, drifted}, drifted, 1},
        {{unterminated, open, open}, open, 2},
        {{unterminated, halfway, open, drifted}, drifted, 3},
        {{unterminated, {}, {}, {}}, unterminated, 1, false}, // the analyser is lost
        {restless, open, 11, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        const LogCapture log;
        CaptureBench bench;
        bench.sweeps = c.sweeps;
        EXPECT_EQ(bench.capture.captureSweep(&bench.error), c.delivered);
        EXPECT_EQ(bench.waits, QList<int>{180} + QList<int>(c.pauses, 150));
        EXPECT_EQ(log.lines(LogLevel::Warning)
                      .contains("SabrelCAL relay switch not confirmed; continuing with latest reading"),
                  !c.confirmed);
        EXPECT_EQ(bench.capture.grid(), (QList<double>{10, 20, 30}));
    }
}

TEST(SettledCapture, ThreeBadSweepsEndIt)
{
    const QString offGrid = "Sweep error: sweep frequency grid differs from the requested calibration grid";
    const struct
    {
        Sweep sweep;
        QString error;
        bool afterAGoodOne = false;
    } cases[] = {
        {reading(0, {10, 20}), "Sweep error: sweep returned 2 of 3 points"},
        {reading(0, {-1, 20, 30}), offGrid},
        {reading(0, {10, 10, 30}), offGrid},
        {reading(0, {10, 20, qInf()}), offGrid},
        {reading(0, {10, 21.5, 30}), offGrid, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        CaptureBench bench;
        if (c.afterAGoodOne) {
            bench.sweeps = {reading(1), reading(1)};
            ASSERT_TRUE(bench.capture.captureSweep());
        }
        bench.sweeps = QList<Sweep>(4, c.sweep);
        EXPECT_FALSE(bench.capture.captureSweep(&bench.error));
        EXPECT_EQ(bench.error, c.error);
        EXPECT_EQ(bench.sweeps.size(), 1);
    }
}

TEST(SettledCapture, ChangeIsTheUpperMedianOfEachPointsLargestDifference)
{
    const Sweep zero(4);
    const Sweep other{{0, 0.1, 0, 0, 0}, {0, 0.25, {0, -0.3}, 0, qQNaN()}, {0, 0, 0, 0.2, 0}, {0, 0, 0, 0, 0.4}};
    EXPECT_EQ(ecal::sweepChange(zero, other), 0.3);
    EXPECT_EQ(ecal::sweepChange(zero, zero), 0.0);
    EXPECT_EQ(ecal::sweepChange(zero, Sweep(3)), qInf());
    EXPECT_EQ(ecal::sweepChange({}, {}), qInf());
}

} // namespace
