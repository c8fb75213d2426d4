// The real program sweeping a MorvaVNA whose replies cross the line a few bytes a millisecond, while bytes go astray
// or the device stops inside a reply.

#include "tests/support/morva_emulator.h"
#include "tests/support/testbed/plugged_analyser.h"
#include "tests/support/wait.h"
#include "tests/system/desktop.h"
#include "tests/system/program.h"
#include "tests/system/saved_files.h"

#include <optional>

#include <gtest/gtest.h>

namespace {

constexpr SweepRange kRange{1240, 1300, 201};
/// A serial line at 115200 baud.
constexpr int kBytesPerMs = 12;

constexpr qint64 byteOf(int record, int offset)
{
    return qint64(record) * 32 + offset;
}

/// The program sweeping a MorvaVNA on and on and saving every sweep, from its first saved sweep on.
struct SavingSweeps
{
    /// `mark`: see `MorvaEmulator::setSweepMark`.
    explicit SavingSweeps(int bytesPerMs, Complex mark = {}, double msPerPoint = 0.5, const SweepRange& range = kRange)
        : analyser(Profile::Morva, msPerPoint)
        , morva(dynamic_cast<MorvaEmulator&>(analyser.emulator()))
        , saved(Profile::Morva, range)
    {
        analyser.rig.setErrorBox(typicalErrors);
        morva.setLinePacing(bytesPerMs);
        morva.setSweepMark(mark);
        program.emplace(desktop, QStringList{"--run"}, analyser.portId());
        saved.awaitFile(1);
    }

    /// What the emulator measures: its network through its error box.
    Network measured()
    {
        return [&rig = analyser.rig](double hz) { return rig.measure(hz); };
    }

    PluggedAnalyser analyser;
    MorvaEmulator& morva;
    AutoSaveFolder saved;
    const Desktop desktop;
    std::optional<Program> program;
};

/// Expects each file to hold its own sweep's points, later than the file's before, of which at most 16 are filled in.
void expectEachSweepItsOwnPoints(const QStringList& files, const Network& measured, Complex markPerSweep,
                                 const SweepRange& range)
{
    int previous = -1;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const QList<int> marks = sweepMarksInFile(file, measured, markPerSweep, range);
        ASSERT_EQ(marks.size(), range.points);
        // A sweep's own mark is the latest one in it: no point can come from a later sweep.
        const int own = *std::ranges::max_element(marks);
        EXPECT_GT(own, previous) << "the file repeats an earlier sweep";
        EXPECT_EQ(std::ranges::count_if(marks, [own](int mark) { return mark >= 0 && mark < own; }), 0)
            << "points of an earlier sweep";
        EXPECT_LE(std::ranges::count(marks, -1), 16);
        previous = own;
    }
}

TEST(MorvaLine, BytesAstrayOnASlowLineCostAFewPointsOfOneSavedSweep)
{
    SavingSweeps run(kBytesPerMs);
    MorvaEmulator& morva = run.morva;
    const AutoSaveFolder& saved = run.saved;

    const qsizetype first = saved.files().size();
    for (const MorvaFaults& faults : {
             MorvaFaults{.garbageAtByte = byteOf(120, 9), .garbage = QByteArray(30, '\x5A')},
             MorvaFaults{.lostByte = byteOf(0, 11)},
             MorvaFaults{.doubledByte = byteOf(111, 31)},
             MorvaFaults{.flippedByte = byteOf(200, 2)},
             MorvaFaults{.garbageAtByte = byteOf(112, 0), .garbage = QByteArray(40, '\x01')},
         }) {
        morva.setFaults(faults);
        require(waitUntil([&] { return !morva.bytesFaultPending(); }), "The fault does not reach the line");
    }
    saved.awaitFile(saved.files().size() + 3);
    run.program->quit();

    const Network measured = run.measured();
    const QStringList files = saved.files().mid(first);
    for (const QString& file : files)
        EXPECT_LE(pointsOffNetwork(file, measured, kRange), 16) << file.toStdString();
    for (const QString& file : files.last(2))
        expectNetworkInFile(file, measured, kRange);
}

TEST(MorvaLine, AReplyThatPausesLongerThanAReadWaitsLeavesNoPointInALaterSavedSweep)
{
    // A full-speed USB link, and a pause longer than the 2.64 s that a read of 16 records waits.
    constexpr int kUsbBytesPerMs = 64;
    constexpr int kPauseMs = 5000;
    constexpr Complex kMarkPerSweep{1e-3, 0.0};
    SavingSweeps run(kUsbBytesPerMs, kMarkPerSweep);
    MorvaEmulator& morva = run.morva;
    const AutoSaveFolder& saved = run.saved;
    const qsizetype first = saved.files().size();
    for (const qint64 at : {byteOf(40, 7), byteOf(200, 30), byteOf(0, 3)}) {
        morva.setFaults({.pauseAtByte = at, .pauseMs = kPauseMs});
        require(waitUntil([&] { return !morva.pausePending(); }), "The pause does not reach the line");
    }
    saved.awaitFile(saved.files().size() + 3);
    run.program->quit();

    expectEachSweepItsOwnPoints(saved.files().mid(first - 1), run.measured(), kMarkPerSweep, kRange);
}

TEST(MorvaLine, AReplyThatPausesLongerThanTheDriverWaitsLeavesNoPointInALaterSavedSweep)
{
    // The sweep after the pause fails, and the program opens the device again, which still owes the rest of the reply.
    constexpr int kUsbBytesPerMs = 64;
    constexpr int kPauseMs = 25000;
    constexpr Complex kMarkPerSweep{1e-3, 0.0};
    SavingSweeps run(kUsbBytesPerMs, kMarkPerSweep);
    MorvaEmulator& morva = run.morva;
    const AutoSaveFolder& saved = run.saved;
    const qsizetype first = saved.files().size();
    morva.setFaults({.pauseAtByte = byteOf(190, 0), .pauseMs = kPauseMs});
    require(waitUntil([&] { return !morva.pausePending(); }), "The pause does not reach the line");
    saved.awaitFile(saved.files().size() + 3);
    run.program->quit();

    expectEachSweepItsOwnPoints(saved.files().mid(first - 1), run.measured(), kMarkPerSweep, kRange);
}

TEST(MorvaLine, ADeviceSlowerThanAReadWaitsSavesOnlyItsOwnPoints)
{
    // 16 points take 3.2 s, longer than the 2.64 s that a read of them waits. The steps are whole Hz.
    constexpr double kMsPerPoint = 200;
    constexpr SweepRange kFewPoints{1240, 1300, 21};
    constexpr Complex kMarkPerSweep{1e-3, 0.0};
    SavingSweeps run(0, kMarkPerSweep, kMsPerPoint, kFewPoints);
    run.saved.awaitFile(4);
    run.program->quit();

    expectEachSweepItsOwnPoints(run.saved.files(), run.measured(), kMarkPerSweep, kFewPoints);
}

} // namespace
