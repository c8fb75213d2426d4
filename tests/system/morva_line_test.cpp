// The real program sweeping a MorvaVNA whose replies cross the line a few bytes a millisecond, while bytes go astray.

#include "tests/support/morva_emulator.h"
#include "tests/support/testbed/plugged_analyser.h"
#include "tests/support/wait.h"
#include "tests/system/desktop.h"
#include "tests/system/program.h"
#include "tests/system/saved_files.h"

#include <gtest/gtest.h>

namespace {

constexpr SweepRange kRange{1240, 1300, 201};
/// A serial line at 115200 baud.
constexpr int kBytesPerMs = 12;

constexpr qint64 byteOf(int record, int offset)
{
    return qint64(record) * 32 + offset;
}

TEST(MorvaLine, BytesAstrayOnASlowLineCostAFewPointsOfOneSavedSweep)
{
    PluggedAnalyser analyser{Profile::Morva, 0.5};
    analyser.rig.setErrorBox(typicalErrors);
    auto& morva = dynamic_cast<MorvaEmulator&>(analyser.emulator());
    morva.setLinePacing(kBytesPerMs);
    AutoSaveFolder saved{Profile::Morva, kRange};
    const Desktop desktop;
    Program program(desktop, {"--run"}, analyser.portId());
    saved.awaitFile(1);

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
    program.quit();

    // What the emulator measures: its network through its error box.
    const Network measured = [&rig = analyser.rig](double hz) { return rig.measure(hz); };
    const QStringList files = saved.files().mid(first);
    for (const QString& file : files)
        EXPECT_LE(pointsOffNetwork(file, measured, kRange), 16) << file.toStdString();
    for (const QString& file : files.last(2))
        expectNetworkInFile(file, measured, kRange);
}

} // namespace
