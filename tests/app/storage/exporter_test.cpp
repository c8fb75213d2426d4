/*
 * Drives the application window on a simulated bench and checks what a finished sweep leaves on
 * disk, whether saved by button or by auto-save. The tests queue answers for the file dialogs in
 * `rig.prompts`, click as a user would, and then read the files, the log and the status line. The
 * recurring case is a port extension whose loss overflows, so that the corrected result is no
 * finite number and must not reach a file. Manual saves report to the user for each click, while
 * auto-save runs beside continuous sweeps and must neither stop them nor flood the log. Setup
 * order matters: a dialog's answer has to be queued before the click that opens it.
 */
#include "app/calibration/calibration_state.h"
#include "app/storage/exporter.h"
#include "app/sweep/sweep_control.h"
#include "tests/support/printers.h"
#include "tests/support/workbench.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLineEdit>

#include <optional>

#include <gmock/gmock.h>

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

struct ExporterTest : testing::Test
{
    // A file that cannot be opened reads as an empty string, so a check that some text is absent
    // also passes for an absent file.
    QString read(const QString& name) const
    {
        QFile file(folder.filePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Bare names without the folder, and an empty list once the folder has been removed.
    QStringList files() const { return QDir(folder.path()).entryList(QDir::Files); }

    /// A loss of 1 dB at 1 Hz grows with √f: at 100 MHz it is 10⁴ dB, a factor that no double can hold. A user who
    /// types a loss frequency of 1 GHz digit by digit passes through it.
    void typeLossBeyondAnyNumber() const
    {
        // The ratio of 100 MHz to 1 Hz has the root 10⁴, so undoing the loss takes a factor of
        // 10^(10⁴/20) = 10^500, while a double ends near 1.8·10^308. The loss stays in force until
        // a test types 0 into the first box; the frequency box can keep its 1.
        rig.type(rig.get<QDoubleSpinBox>("s11LossSpin"), "1");
        rig.type(rig.get<QDoubleSpinBox>("s11LossFreqSpin"), "1");
    }

    QTemporaryDir folder;
    Workbench bench;
    // Built from `bench`, so it has to be declared after it; it is then also destroyed before it.
    WindowRig rig{bench.hardware()};
};

TEST_F(ExporterTest, SavesTheCorrectedSweepInEachForm)
{
    // Nothing has been swept yet, so the click must not even open a file dialog.
    rig.click("Files", "Save S1P");
    EXPECT_THAT(rig.prompts.shown, IsEmpty());

    bench.connect(rig, Workbench::kSabrelPort);
    // 20 dB is a factor of 10^(20/20) = 10 in amplitude, which the comparison with the true
    // network below expects on S21 alone.
    rig.get<CalibrationState>().setPortExtension({.s21OffsetDb = 20});
    rig.choose(rig.get<QComboBox>("touchstoneFormatCombo"), "dB/Angle");
    rig.type(rig.get<QLineEdit>("filePrefixEdit"), " bench ");
    // The dialogs take these answers in order, so the list must follow the order of the clicks
    // below.
    rig.prompts.paths = {folder.filePath("a.s1p"), folder.filePath("a.s2p"), folder.filePath("a.csv")};
    for (const char* button : {"Save S1P", "Save S2P", "Save CSV"})
        rig.click("Files", button);

    // The second dialog belongs to S2P. Its suggested name comes from the prefix " bench " with
    // the blanks around it cut off.
    EXPECT_EQ(rig.prompts.shown.at(1).text, "bench.s2p");
    EXPECT_TRUE(read("a.s1p").contains("# Hz S DB R 50"));
    EXPECT_TRUE(read("a.s2p").contains("Hardware: SabrelVNA"));
    EXPECT_TRUE(read("a.csv").startsWith("Frequency Hz,S11 Re,S11 Im,S21 Re,S21 Im,S12 Re"));
    EXPECT_EQ(rig.log(LogLevel::Info).last(), "Saved to " + folder.filePath("a.csv"));
    Sweep saved;
    ASSERT_TRUE(readTouchstone(read("a.s2p"), &saved));
    // Asserted before the loop, which would pass without checking a single point if the sweep came
    // back empty.
    ASSERT_EQ(saved.size(), 201);
    for (const SweepPoint& point : saved) {
        const SweepPoint truth = bench.rig.truth(point.freq);
        // Reads the effect of the offset back from the text of the file. The tolerance is ten
        // times that of S12, just as the value is ten times as large.
        EXPECT_LT(std::abs(point.s21 - 10.0 * truth.s21), 1e-3);
        EXPECT_LT(std::abs(point.s12 - truth.s12), 1e-4);
    }

    // The folder "missing" does not exist, so the file cannot be created. A save asked for by
    // click reports that in a warning dialog.
    rig.prompts.paths = {folder.filePath("missing/a.csv")};
    rig.click("Files", "Save CSV");
    EXPECT_THAT(rig.prompts.warnings(), ElementsAre("Save CSV: No such file or directory"));
}

TEST_F(ExporterTest, AutoSaveNeedsAFolderAndOutlivesItsRemoval)
{
    auto& check = rig.get<QCheckBox>("autoSaveCheck");
    // No folder is queued, so the dialog returns without one and the box must go back to
    // unchecked.
    rig.click(check);
    EXPECT_FALSE(check.isChecked());

    rig.prompts.paths = {folder.path()};
    rig.click(check);
    EXPECT_TRUE(check.isChecked());
    rig.connectSimulator();
    // Connecting alone brings one sweep, and auto-save has to have written it by now.
    ASSERT_EQ(files().size(), 1);
    EXPECT_THAT(files().first().toStdString(), testing::MatchesRegex("Quarlyn-[0-9]{8}-[0-9]{6}-1\\.s1p"));

    // From here on auto-save has nowhere to write. Waiting for a second error shows that one
    // failure does not end its tries, and the checks after it that sweeping goes on without a
    // dialog in its way.
    folder.remove();
    rig.clickInHeader("Run");
    ASSERT_TRUE(waitUntil([&] { return rig.log(LogLevel::Error).size() >= 2; }));
    EXPECT_TRUE(rig.log(LogLevel::Error).first().startsWith("Auto-save failed: cannot write " + folder.path()));
    EXPECT_TRUE(rig.get<SweepControl>().continuous());
    EXPECT_THAT(rig.prompts.warnings(), IsEmpty());
}

TEST_F(ExporterTest, RefusesToSaveAResultThatIsNotANumberAndKeepsTheFileThere)
{
    rig.connectSimulator();
    // 201 points from 100 to 200 MHz, 0.5 MHz apart. The first point already overflows, which is
    // why the refusal names 100.000000 MHz.
    rig.setStimulus(100, 200, 201);
    rig.sweep();
    // The loss is typed after the sweep, so the refusal has to come from the port extension in
    // force when saving, not from the one in force when measuring.
    typeLossBeyondAnyNumber();

    const QStringList names{"a.s1p", "a.s2p", "a.csv"};
    for (const QString& name : names) {
        QFile file(folder.filePath(name));
        // Old content to lose: a save that opened its file before checking the result would
        // truncate it. The QFile closes at the end of each turn, so the text is on disk before the
        // clicks.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("yesterday\n") > 0);
        rig.prompts.paths.append(file.fileName());
    }
    // Messages from connecting and sweeping would break the exact list of warnings compared below.
    rig.clearLog();
    for (const char* button : {"Save S1P", "Save S2P", "Save CSV"})
        rig.click("Files", button);

    const QString refusal =
        "Not saved: the result at 100.000000 MHz is not a finite number. Check the port extension and the calibration.";
    for (const QString& name : names)
        EXPECT_EQ(read(name), "yesterday\n") << name.toStdString();
    EXPECT_THAT(rig.log(LogLevel::Warning), ElementsAre(refusal, refusal, refusal));
    EXPECT_EQ(rig.status(), refusal);
    for (const QString& line : rig.log(LogLevel::Info))
        EXPECT_FALSE(line.startsWith("Saved to")) << line.toStdString();
    EXPECT_THAT(rig.prompts.warnings(), IsEmpty());
}

TEST_F(ExporterTest, AutoSaveSkipsResultsThatAreNotNumbersWithOneWarningForEachRunOfThem)
{
    rig.prompts.paths = {folder.path()};
    rig.click(rig.get<QCheckBox>("autoSaveCheck"));
    rig.connectSimulator();
    rig.setStimulus(100, 200, 201);
    // The one good sweep from connecting is saved; later counts build on this file.
    ASSERT_EQ(files().size(), 1);

    // Auto-save tries at most one sweep in 250 ms. A sweep surely had its chance when the sweep before it was handled
    // more than that after the last sweep that surely had one: auto-save reads its clock for a sweep before the test
    // does, but after the test has handled the sweep before.
    constexpr qint64 kTrySpacingMs = 250 + 50;
    QElapsedTimer clock;
    clock.start();
    int chances = 0;
    qint64 lastChanceMs = 0;
    std::optional<qint64> previousMs;
    // With the last chance at 0 ms and good sweeps handled at 200, 320 and 440 ms, the one at 320
    // does not count, since 200 is not above 300. The one at 440 does, since 320 is, and the next
    // count then needs a previous sweep after 740 ms. Failed sweeps neither count nor become the
    // previous one.
    QObject::connect(&rig.get<SweepControl>(), &SweepControl::sweepFinished, [&](bool ok) {
        const qint64 nowMs = clock.elapsed();
        if (ok && previousMs && *previousMs - lastChanceMs > kTrySpacingMs) {
            ++chances;
            lastChanceMs = nowMs;
        }
        if (ok)
            previousMs = nowMs;
    });
    // Starts afresh, so that sweeps handled before the call lend no chance to those after it. The
    // ASSERT leaves only this lambda, not the test.
    const auto letAutoSaveTryThreeTimes = [&] {
        chances = 0;
        lastChanceMs = clock.elapsed();
        previousMs.reset();
        ASSERT_TRUE(waitUntil([&] { return chances >= 3; }));
    };
    // Typed before Run: a good sweep saved in between would be a file and a withdrawn warning more.
    typeLossBeyondAnyNumber();
    rig.clickInHeader("Run");
    letAutoSaveTryThreeTimes();
    const QString warning = "Auto-save skips this sweep and the next like it: the result at 100.000000 MHz is not a "
                            "finite number. Check the port extension and the calibration.";
    // At least three tries were refused, yet the warning is logged once.
    EXPECT_THAT(rig.log(LogLevel::Warning), ElementsAre(warning));
    EXPECT_EQ(files().size(), 1);

    // A finite result that gets saved ends the run of refused ones. The overflow typed after it
    // therefore starts a second run, with a warning of its own.
    rig.type(rig.get<QDoubleSpinBox>("s11LossSpin"), "0");
    ASSERT_TRUE(waitUntil([&] { return files().size() >= 2; }));
    typeLossBeyondAnyNumber();
    letAutoSaveTryThreeTimes();
    EXPECT_THAT(rig.log(LogLevel::Warning), ElementsAre(warning, warning));
    for (const QString& name : files())
        EXPECT_FALSE(read(name).contains("inf")) << name.toStdString();
}

TEST(AutoSaveName, StaysInItsFolderWhateverThePrefix)
{
    const QDateTime time(QDate(2024, 1, 31), QTime(17, 45, 2));
    // Both kinds of slash become "_", so ".." can no longer climb out of the folder. The prefix
    // also keeps "%2%4" as typed, which chained QString::arg() calls could have filled with later
    // values. The rest is the time, the running number 7 and the ending chosen by `true`.
    EXPECT_EQ(autoSaveName("../..\\%2%4", time, 7, true), ".._.._%2%4-20240131-174502-7.s2p");
}

} // namespace

TEST_F(ExporterTest, AGoodSaveAfterARefusalLeavesNoRefusalOnTheStatusLine)
{
    rig.connectSimulator();
    rig.setStimulus(100, 200, 201);
    rig.sweep();
    typeLossBeyondAnyNumber();
    rig.prompts.paths = {folder.filePath("a.s1p")};
    rig.click("Files", "Save S1P");
    ASSERT_TRUE(rig.status().startsWith("Not saved: "));

    // The same sweep becomes finite again, so the second click can save what the first refused.
    rig.type(rig.get<QDoubleSpinBox>("s11LossSpin"), "0");
    rig.prompts.paths = {folder.filePath("a.s1p")};
    rig.click("Files", "Save S1P");
    ASSERT_THAT(rig.log(LogLevel::Info), Contains("Saved to " + QDir::toNativeSeparators(folder.filePath("a.s1p"))));
    EXPECT_FALSE(rig.status().startsWith("Not saved: ")) << rig.status().toStdString();

    // Auto-save, once it writes files again.
    rig.prompts.paths = {folder.path()};
    rig.click(rig.get<QCheckBox>("autoSaveCheck"));
    typeLossBeyondAnyNumber();
    rig.clickInHeader("Run");
    ASSERT_TRUE(waitUntil([&] { return rig.status().startsWith("Auto-save skips"); }));
    // The folder also holds a.s1p and possibly earlier auto-saves, so the wait is for growth
    // rather than for a fixed number.
    const qsizetype before = files().size();
    rig.type(rig.get<QDoubleSpinBox>("s11LossSpin"), "0");
    ASSERT_TRUE(waitUntil([&] { return files().size() > before; }));
    EXPECT_FALSE(rig.status().startsWith("Auto-save skips")) << rig.status().toStdString();
}
