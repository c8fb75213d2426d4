#include "tests/support/emulator.h"
#include "tests/support/morva_emulator.h"
#include "tests/support/printers.h"
#include "tests/support/testbed/plugged_analyser.h"
#include "tests/support/wait.h"
#include "tests/system/desktop.h"
#include "tests/system/program.h"
#include "tests/system/saved_files.h"

#include <QThread>

#include <atomic>

#include <gtest/gtest.h>

namespace {

constexpr double kMsPerPoint = 0.5;

/// Beyond the 900 MHz that the program allows a KestelVNA or MorvaVNA while it knows no better.
constexpr SweepRange kRange{1240, 1300, 201};
constexpr double kMiddleHz = 1270e6;

/// Waits until the analyser is half way through a sweep of `network`, and has it run `action` there, on its own
/// thread.
void inMidSweep(PluggedAnalyser& analyser, const std::function<void()>& action,
                const Network& network = networks::asymmetric())
{
    const auto reachedMiddle = std::make_shared<std::atomic<bool>>(false);
    analyser.rig.setNetwork([=](double hz) {
        if (hz == kMiddleHz) {
            action();
            *reachedMiddle = true;
        }
        return network(hz);
    });
    require(waitUntil([&] { return reachedMiddle->load(); }), "The analyser does not sweep");
}

class EachFamily : public testing::TestWithParam<Profile>
{
protected:
    void inMidSweep(const std::function<void()>& action) { ::inMidSweep(analyser, action); }

    PluggedAnalyser analyser{GetParam(), kMsPerPoint};
    AutoSaveFolder saved{GetParam(), kRange};
    Desktop desktop;
};

TEST_P(EachFamily, IsFoundAndSweptAndItsSavedFileHoldsTheNetwork)
{
    Program program(desktop, {}, "auto");
    const QString file = saved.awaitFile(1);
    program.quit();

    EXPECT_EQ(saved.files().size(), 1);
    EXPECT_EQ(file.right(3), GetParam() == Profile::Sabrel ? "s2p" : "s1p");
    expectNetworkInFile(file, networks::asymmetric(), kRange);
}

TEST_P(EachFamily, ResumesTheSameRangeAfterItsCableWasPulledInMidSweep)
{
    Program program(desktop, {"--run"}, analyser.portId());
    saved.awaitFile(2);
    inMidSweep([this] { analyser.emulator().setMute(true); });
    analyser.unplug();
    desktop.see(kMainWindow, "Not connected");
    const QStringList before = saved.files();

    const Network another = networks::reflections({0.25, -0.5}, {-0.1, 0.6});
    analyser.rig.setNetwork(another);
    analyser.plug();
    saved.awaitFile(before.size() + 3);
    program.quit();

    expectNetworkInFile(before.last(), networks::asymmetric(), kRange);
    expectNetworkInFile(saved.files().at(before.size()), another, kRange);
}

TEST_P(EachFamily, ClosingInMidSweepExitsCleanly)
{
    Program program(desktop, {"--run"}, "auto");
    saved.awaitFile(1);
    // From here on the analyser spends nearly all its time in the middle of a sweep.
    inMidSweep([] { QThread::msleep(500); });
    desktop.click(kMainWindow, "✕");
    program.expectCleanExit();
}

TEST_P(EachFamily, ClosingWhileItHangsInMidSweepExitsCleanly)
{
    Program program(desktop, {"--run"}, "auto");
    saved.awaitFile(1);
    inMidSweep([this] { analyser.emulator().setMute(true); });
    desktop.click(kMainWindow, "✕");
    program.expectCleanExit();
}

INSTANTIATE_TEST_SUITE_P(System, EachFamily, testing::ValuesIn(kProfiles),
                         [](const auto& each) { return profileName(each.param).toStdString(); });

TEST(MorvaUnits, AnotherUnitWhereOneWasPulledInMidSweepIsSweptOn)
{
    PluggedAnalyser analyser{Profile::Morva, kMsPerPoint};
    AutoSaveFolder saved{Profile::Morva, kRange};
    const Desktop desktop;
    Program program(desktop, {"--run"}, analyser.portId());
    saved.awaitFile(2);

    MorvaModel unit;
    Network network = networks::asymmetric();
    for (int pull = 1; pull <= 3; ++pull) {
        SCOPED_TRACE(testing::Message() << "pull " << pull);
        // It owes the rest of the sweep when it goes.
        inMidSweep(
            analyser, [&morva = analyser.emulator()] { morva.setMute(true); }, network);
        analyser.unplug();
        desktop.see(kMainWindow, "Not connected");
        const qsizetype before = saved.files().size();

        ++unit.firmwareMinor;
        unit.serial[2] += 0x0101;
        network = networks::reflections({0.1 * pull, -0.5}, {-0.1, 0.2 * pull});
        analyser.rig.setNetwork(network);
        analyser.plug(unit);
        saved.awaitFile(before + 2);
        expectNetworkInFile(saved.files().at(before), network, kRange);
    }
    program.quit();
}

TEST(MorvaRecords, ALostOrAnExtraByteSpoilsAFewPointsOfOneSavedSweep)
{
    PluggedAnalyser analyser{Profile::Morva, kMsPerPoint};
    AutoSaveFolder saved{Profile::Morva, kRange};
    const Desktop desktop;
    auto& morva = dynamic_cast<MorvaEmulator&>(analyser.emulator());
    Program program(desktop, {"--run"}, analyser.portId());
    saved.awaitFile(1);

    // Each sweep is measured once, so that what is lost stays missing. Records 145 to 200 would be lost, were the
    // driver to stay one byte off, and the sweep would still pass.
    constexpr qint64 kFaultAt = 145 * 32 + 10;
    const qsizetype first = saved.files().size();
    for (const auto& [lost, doubled] : {std::pair{kFaultAt, MorvaFaults::kNever}, {MorvaFaults::kNever, kFaultAt}}) {
        morva.setFaults({.pointLimit = kRange.points, .lostByte = lost, .doubledByte = doubled});
        require(waitUntil([&] { return !morva.bytesFaultPending(); }), "The byte is not sent");
    }
    saved.awaitFile(saved.files().size() + 3);
    program.quit();

    const QStringList files = saved.files().mid(first);
    QList<int> spoiled;
    for (const QString& file : files) {
        if (const int off = pointsOffNetwork(file, networks::asymmetric(), kRange); off > 0)
            spoiled.append(off);
    }
    // A point that the driver bridges may come out as close to the network as a measured one.
    EXPECT_LE(spoiled.size(), 2) << "of " << files.size() << " sweeps";
    for (const int off : spoiled)
        EXPECT_LE(off, 16);
    for (const QString& file : files.last(2))
        expectNetworkInFile(file, networks::asymmetric(), kRange);
}

} // namespace
