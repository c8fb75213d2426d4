/*
 * Plays through a user's work with an emulated analyser, from connecting and calibrating to
 * saving, and checks what a later start finds. The fixture's steps drive the real windows, and
 * most of them wait for a visible result before the next one begins. The emulated analyser
 * distorts its readings, so a saved file matches the antenna only if the calibration was applied.
 * The tests under KilledWhileSaving end the program in the middle of its work, then look at the
 * files on the disk or start it again.
 */
#include "core/settings/store_keys.h"
#include "tests/support/printers.h"
#include "tests/support/testbed/plugged_analyser.h"
#include "tests/support/wait.h"
#include "tests/system/desktop.h"
#include "tests/system/program.h"
#include "tests/system/saved_files.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>

#include <numbers>

#include <gtest/gtest.h>

namespace {

// A step of 0.5 MHz, which puts the resonance at 435 MHz exactly on the grid, at index 70.
constexpr SweepRange kBand{400, 500, 201};
constexpr double kResonanceHz = 435e6;

/// A series circuit of 75 Ω and Q = 20. At resonance it reflects 0.2, which is −13.98 dB.
SweepPoint antenna(double hz)
{
    // At resonance the bracket is zero and 75 Ω remain: (75 - 50) / (75 + 50) = 0.2. The frequency
    // must not be zero.
    const Complex ohms = 75.0 * Complex(1.0, 20.0 * (hz / kResonanceHz - kResonanceHz / hz));
    return {hz, (ohms - 50.0) / (ohms + 50.0), {}, {}, {}};
}

constexpr char kStoredCalibration[] = "profiles/activeCalibration/1";

/// Without the comments, which tell the time.
QByteArrayList dataLines(const QString& path)
{
    QByteArrayList lines = fileBytes(path).split('\n');
    lines.removeIf([](const QByteArray& line) { return line.startsWith('!'); });
    return lines;
}

int sessionSaves()
{
    // A log that does not exist yet counts as no saves, so a test can poll this from the start.
    QFile file(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/session.log");
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count(" save: ")) : 0;
}

/// As the next start will find it.
QByteArray storedCalibration()
{
    return QSettings().value(kStoredCalibration).toByteArray();
}

class UsersDay : public testing::Test
{
protected:
    UsersDay()
    {
        // Set before a test body starts its program, so even the first sweep is distorted.
        analyser.rig.setErrorBox(typicalErrors);
        analyser.rig.setNetwork(antenna);
    }

    /// The marker table has no rows before the first sweep.
    void connectDevice() const
    {
        desktop.click(kMainWindow, "Connect");
        desktop.see(kMainWindow, "M1");
    }

    void setBand() const
    {
        desktop.click(kMainWindow, "Stimulus");
        desktop.fill("Stimulus", "Stop (MHz)", QString::number(kBand.stopMHz));
        desktop.fill("Stimulus", "Start (MHz)", QString::number(kBand.startMHz));
        desktop.fill("Stimulus", "Custom points", QString::number(kBand.points));
    }

    // Leaves the Calibrate panel open and the antenna connected, with the correction in use.
    void calibrate()
    {
        desktop.click(kMainWindow, "Calibrate");
        // The ideal reflections of the three standards: all of the wave, all of it inverted, and
        // none.
        for (const auto& [button, reflection] : {std::pair{"Open", 1.0}, {"Short", -1.0}, {"Load", 0.0}}) {
            // The standard has to be in place before the click that measures it. Waiting for the
            // tick keeps the next one from replacing it during the measurement.
            analyser.rig.setNetwork(networks::reflections(reflection));
            desktop.click("Calibrate", button);
            desktop.see("Calibrate", QString(button) + " ✓");
        }
        // Back before the calibration is applied, so that the corrected sweeps which follow show
        // the antenna and not the load.
        analyser.rig.setNetwork(antenna);
        desktop.click("Calibrate", "Done (apply)");
        desktop.see(kMainWindow, "Calibrated");
    }

    // Returns without waiting for a file, so a test can also use it where a question or the
    // program's death follows.
    void saveAs(const QString& path) const
    {
        desktop.click(kMainWindow, "☰");
        desktop.press({"f", "Return"});
        // In quotes, or the dialog may offer to complete the name, and that list would swallow the Enter key.
        desktop.fill("Save S1P", "File name:", '"' + path + '"');
    }

    // The name must be new in the folder, since the wait ends as soon as such a file exists.
    QString save(const QString& name) const
    {
        const QString path = documents.filePath(name);
        saveAs(path);
        require(waitUntil([&] { return QFile::exists(path); }), name + " is not saved");
        return path;
    }

    /// Starts the program again, and saves what it shows once the badge reads `badge`.
    QString saveAfterRestart(const QString& badge, const QString& name)
    {
        analyser.plug();
        Program program(desktop);
        connectDevice();
        desktop.see(kMainWindow, badge);
        const QString path = save(name);
        program.quit();
        return path;
    }

    PluggedAnalyser analyser{Profile::Morva};
    QTemporaryDir documents;
    Desktop desktop;
};

TEST_F(UsersDay, RangeCalibrationAndMarkerAreThereAgainNextMorning)
{
    Program today(desktop);
    connectDevice();
    setBand();
    calibrate();
    desktop.click(kMainWindow, "Markers");
    desktop.click("Markers", "M2");
    // The marker sits on the resonance, where the sweep has a point of its own, so its reading is
    // the antenna's 0.2 in decibels.
    desktop.fill("Markers", "Frequency", "435M");
    desktop.click(kMainWindow, "Sweep");
    desktop.see(kMainWindow, "-13.98 dB");
    const QString first = save("today.s1p");
    today.quit();
    // The analyser's error box is still in place, so this holds only if the calibration has taken
    // it out.
    expectNetworkInFile(first, antenna, kBand);

    analyser.plug();
    Program tomorrow(desktop);
    connectDevice();
    // Seen before saving, so the file is written with the calibration and the marker already back.
    for (const char* text : {"Calibrated", "M2", "435.000000 MHz", "-13.98 dB"})
        desktop.see(kMainWindow, text);
    const QString second = save("tomorrow.s1p");
    tomorrow.quit();
    // Compared as text, without a tolerance: the same range and the same correction must give the
    // same digits.
    EXPECT_EQ(dataLines(second), dataLines(first));
}

TEST_F(UsersDay, AStoredCalibrationWithAnImpossiblePortExtensionIsNotBroughtBack)
{
    Program today(desktop);
    connectDevice();
    setBand();
    calibrate();
    today.quit();

    // A loss that the Calibrate panel cannot take, and that would make every corrected point infinite.
    {
        // The block ends the life of this QSettings, which writes the change to the disk before
        // the program starts again.
        QSettings settings;
        const QString key = storeKey::activeCalibration(Profile::Morva);
        QJsonObject document = QJsonDocument::fromJson(settings.value(key).toByteArray()).object();
        require(document.contains("freqs"), "No calibration is stored");
        QJsonObject correction = document["correction"].toObject();
        // Still a finite number that JSON can hold, but as a factor, 10 to the power of 1e308 /
        // 20, it overflows to infinity.
        correction["s11DcLossDb"] = 1e308;
        document["correction"] = correction;
        settings.setValue(key, QJsonDocument(document).toJson(QJsonDocument::Compact));
    }

    // A second rig with the same error box and antenna tells what the analyser reads without
    // correction. It has to outlive the check below, since the lambda refers to it.
    MeasurementRig uncalibrated;
    uncalibrated.setErrorBox(typicalErrors);
    uncalibrated.setNetwork(antenna);
    const Network raw = [&](double hz) { return uncalibrated.measure(hz); };
    // The file must hold the distorted readings, on the range set before the restart: the
    // calibration is dropped, the range is not.
    expectNetworkInFile(saveAfterRestart("Not calibrated", "raw.s1p"), raw, kBand);
}

TEST_F(UsersDay, AStoredCalibrationThatCannotBeReadOutlivesTheSession)
{
    // Valid JSON, but "open" has a single number for two frequencies.
    const QByteArray unreadable = R"({"freqs": [4e8, 5e8], "kit": {}, "open": [1]})";
    QSettings().setValue(kStoredCalibration, unreadable);

    Program program(desktop);
    connectDevice();
    // At least one save must have happened, or the test would not show that saving the session
    // leaves the value alone.
    require(waitUntil([] { return sessionSaves() > 0; }), "The session is never saved");
    program.quit();
    EXPECT_EQ(storedCalibration(), unreadable);
}

using KilledWhileSaving = UsersDay;

TEST_F(KilledWhileSaving, APortExtensionEditedSecondsBeforeIsThere)
{
    constexpr double kDelayS = 2e-9;
    Program first(desktop);
    connectDevice();
    setBand();
    calibrate();
    // Saved once more, the session has nothing new to save: what follows is stored by the edit alone.
    const int saves = sessionSaves();
    desktop.move(kMainWindow, {30, 40});
    require(waitUntil([&] { return sessionSaves() > saves; }), "The session is not saved");
    // The typed decimal and 2e-9 are the same number, so the exact comparison below can succeed.
    desktop.fill("Calibrate", "S11 delay (s)", "0.000000002");
    require(waitUntil([&] {
                return QJsonDocument::fromJson(storedCalibration())["correction"]["s11Delay"].toDouble() == kDelayS;
            }),
            "The edit is not stored");
    // Comes only after the edit was seen in the settings. The kill gives the program no chance of
    // a closing save that could store it after all.
    first.kill();

    // The reference plane moves by the delay: each reflection turns back by 2π f τ.
    expectNetworkInFile(
        saveAfterRestart("Calibrated", "extended.s1p"),
        [](double hz) {
            // At 435 MHz the turn is 2π · 435e6 · 2e-9 = 2π · 0.87, about 313 degrees. The
            // magnitude stays the same.
            SweepPoint point = antenna(hz);
            point.s11 *= std::polar(1.0, 2 * std::numbers::pi * hz * kDelayS);
            return point;
        },
        kBand);
}

TEST_F(KilledWhileSaving, TheSessionKeepsItsCalibration)
{
    Program first(desktop);
    connectDevice();
    setBand();
    calibrate();
    // A normal end, so the settings file is complete and its size can serve for the limit below.
    first.quit();

    // Showing the log gives the closing window something to store. Only keys follow the limit, since a save of the
    // program's own accord may end it sooner.
    Program second(desktop);
    connectDevice();
    // Half the present size, so a settings file written out in full cannot fit. The limit comes
    // after connecting, so that starting up is not affected by it.
    second.killWhenAFileReaches(fileBytes(QSettings().fileName()).size() / 2);
    desktop.press({"ctrl+l", "alt+F4"});
    second.expectKilledWhileWriting();

    // A new process has no such limit. It must find the calibration as the first run left it,
    // though the second died while writing.
    expectNetworkInFile(saveAfterRestart("Calibrated", "antenna.s1p"), antenna, kBand);
}

TEST_F(KilledWhileSaving, TheNamedCalibrationsStayAsTheyWere)
{
    Program first(desktop);
    connectDevice();
    calibrate();
    desktop.fill("Calibrate", "Save", "Bench");
    desktop.see("Calibrate", "Recall");
    const QString file = QStandardPaths::locate(QStandardPaths::AppDataLocation, "cal-slots.json");
    const QByteArray oneSlot = fileBytes(file);

    // Lies between one slot and two: if one takes 4000 bytes, the limit is 6000, and a file with
    // both needs about 8000. Files of the old size can still be written.
    first.killWhenAFileReaches(oneSlot.size() * 3 / 2);
    desktop.fill("Calibrate", "Save", "Roof");
    first.expectKilledWhileWriting();
    EXPECT_TRUE(fileBytes(file) == oneSlot);

    // Starts without connecting, as the list of named calibrations is all that it has to show.
    Program second(desktop);
    desktop.click(kMainWindow, "Calibrate");
    desktop.see("Calibrate", "Bench");
    second.quit();
}

TEST_F(KilledWhileSaving, AFileThatWasToBeReplacedStaysAsItWas)
{
    Program program(desktop);
    connectDevice();
    desktop.click(kMainWindow, "Stimulus");
    desktop.fill("Stimulus", "Custom points", "1001"); // far longer than the settings file
    desktop.click(kMainWindow, "Sweep");
    desktop.see(kMainWindow, "1001 pts");
    const QString file = save("antenna.s1p");
    const QByteArray before = fileBytes(file);

    // One byte less than the whole file, so writing the same sweep again fails only at its very
    // end, and shorter files still fit.
    program.killWhenAFileReaches(before.size() - 1);
    saveAs(file);
    // The path exists, so the dialog asks before replacing it. Waiting for the focus makes sure
    // that the question receives the key.
    desktop.seeFocusOn("Save S1P", "No");
    desktop.press({"alt+y"});
    program.expectKilledWhileWriting();
    EXPECT_TRUE(fileBytes(file) == before);
}

TEST_F(KilledWhileSaving, AutoSaveLeavesOnlyWholeFiles)
{
    constexpr SweepRange kLongSweep{400, 500, 1001};
    // An empty error box: nothing is calibrated in this test, so the raw readings must equal the
    // antenna.
    analyser.rig.setErrorBox({});
    // Must come before the program, which reads the stored profiles when it runs.
    const AutoSaveFolder saved(Profile::Morva, kLongSweep);
    Program program(desktop, {"--run"}, "auto");
    // The second file gives the size of a whole one. The limit is a tenth below it, so a later
    // sweep cannot be saved in full.
    program.killWhenAFileReaches(fileBytes(saved.awaitFile(2)).size() * 9 / 10);
    program.expectKilledWhileWriting();
    // A torn file would have the highest number and so be the last one, and would fail here for
    // its missing points.
    expectNetworkInFile(saved.files().last(), antenna, kLongSweep);
}

} // namespace
