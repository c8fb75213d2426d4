/*
 * Checks that the settings, calibration, kit and port extension of each VNA family live in a
 * profile of their own and survive device changes, resets and restarts. Connecting a device
 * applies its family's profile, and `rig.restart()` closes the window and opens it anew on the
 * same store, so many tests compare twice: once after switching and once after a restart. A second
 * theme is a stored calibration that cannot be used, which may be replaced only after a copy was
 * put beside the settings file. The remaining tests cover settings files and the takeover of an
 * older store.
 */
#include "app/storage/profiles.h"
#include "app/storage/session.h"
#include "app/sweep/stimulus.h"
#include "app/sweep/sweep_control.h"
#include "app/ui/language.h"
#include "app/views/markers.h"
#include "app/views/memories.h"
#include "app/views/trace_list.h"
#include "core/files/calibration_document.h"
#include "core/settings/settings.h"
#include "core/settings/settings_document.h"
#include "core/settings/store_keys.h"
#include "tests/support/calibration_bench.h"
#include "tests/support/firmware_files.h"
#include "tests/support/printers.h"
#include "tests/support/workbench.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>

#include <gmock/gmock.h>

namespace {

using testing::Contains;
using testing::ElementsAre;

/// What the next start finds under the key, as the program has written it so far.
QJsonObject storedDocument(const QString& key)
{
    // Reads through a fresh QSettings, not through the window. An absent key or invalid JSON gives
    // an empty object.
    return QJsonDocument::fromJson(QSettings().value(key).toByteArray()).object();
}

/// The copies of stored calibrations that had to give way, beside the settings file.
QFileInfoList setAsideCopies()
{
    // Sorted by name. The tests clear these copies before each case, so that a count of one means
    // one copy made in that case.
    return QFileInfo(QSettings().fileName())
        .dir()
        .entryInfoList({"Quarlyn-unusable-calibration-*"}, QDir::Files, QDir::Name);
}

QByteArray fileBytes(const QString& path)
{
    // A file that cannot be opened gives empty bytes, which differ from the documents compared
    // with it.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int sessionSaves()
{
    QFile file(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/session.log");
    // Counts the save entries in the session's log, and 0 before the log exists. Equal counts
    // before and after a step mean that no session save was logged in between.
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count(" save: ")) : 0;
}

struct ProfilesTest : testing::Test
{
    /// As text, so that a difference can be read.
    std::string settings() const
    {
        return QJsonDocument(settingsToJson(rig.get<Profiles>().collectSettings())).toJson().toStdString();
    }

    CalibrationState& calibration() const { return rig.get<CalibrationState>(); }

    void type(const QString& spinBox, const QString& text) const { rig.type(rig.get<QDoubleSpinBox>(spinBox), text); }

    /// A transmission response, which takes one capture.
    void calibrate()
    {
        // The thru is captured on a plain 1 ns line, and the asymmetric network is put back
        // afterwards for measuring. If the final ASSERT fails, it ends only this method and the
        // calling test goes on.
        bench.rig.setNetwork(networks::line(1e-9));
        rig.awaitSweep([&] { rig.click("Calibrate", "Thru"); });
        rig.click("Calibrate", "Done (apply)");
        bench.rig.setNetwork(networks::asymmetric());
        ASSERT_TRUE(calibration().storedCalibration());
    }

    Workbench bench;
    // Depends on `bench`, so the order of these two members must stay.
    WindowRig rig{bench.hardware()};
    FirmwareFolder folder;
};

TEST_F(ProfilesTest, GoingFromFamilyToFamilyAndBackChangesNone)
{
    bench.connect(rig, Workbench::kSabrelPort);
    rig.setStimulus(2000, 6000, 4501);
    rig.get<TraceList>().setFormat(2, TraceFormat::Phase);
    rig.sweep();
    const std::string sabrel = settings();

    bench.connect(rig, Workbench::kKestelPort);
    // Kestel starts with its own range up to 900 MHz instead of taking over the 6000 MHz just set
    // for Sabrel.
    EXPECT_EQ(rig.get<Stimulus>().stopMHz(), 900);
    rig.setStimulus(1, 30, 51);
    calibrate();
    const std::string kestel = settings();
    const auto kestelCalibration = calibration().storedCalibration();

    bench.connect(rig, Workbench::kMorvaPort);
    // The calibration made on Kestel a moment ago must not be carried into Morva's profile.
    EXPECT_FALSE(calibration().storedCalibration());
    rig.setStimulus(3000, 4000, 10001);
    rig.sweep();
    const std::string morva = settings();

    // The first round shows that switching keeps the profiles apart while the program runs, the
    // second that the store brings the same values back to a new window.
    for (const bool restarted : {false, true}) {
        if (restarted)
            rig.restart();
        bench.connect(rig, Workbench::kSabrelPort);
        EXPECT_EQ(settings(), sabrel);
        bench.connect(rig, Workbench::kKestelPort);
        EXPECT_EQ(settings(), kestel);
        EXPECT_EQ(calibration().storedCalibration(), kestelCalibration);
        bench.connect(rig, Workbench::kMorvaPort);
        EXPECT_EQ(settings(), morva);
    }
    EXPECT_THAT(rig.log(LogLevel::Info), testing::Contains("Settings profile: KestelVNA"));
}

TEST_F(ProfilesTest, AResetTouchesOnlyTheAppliedProfileAndKeepsWhatAllShare)
{
    bench.connect(rig, Workbench::kKestelPort);
    calibrate();
    bench.connect(rig, Workbench::kMorvaPort);
    // Typed before `defaults` is taken, so the comparison after the reset expects the prefix to
    // survive: it is shared by the profiles and belongs to none of them.
    rig.type(rig.get<QLineEdit>("filePrefixEdit"), "bench");
    const std::string defaults = settings();
    rig.setStimulus(100, 200, 11);
    calibrate();
    calibration().setPortExtension({.s11Delay = 1e-9});
    rig.get<Memories>().storeMemory(0);
    rig.get<Markers>().selectMarker(3);

    // No confirmation is queued yet, so this click must change nothing.
    rig.click("Files", "Reset all settings");
    EXPECT_TRUE(calibration().storedCalibration()) << "the question was not answered with Yes";

    rig.prompts.confirmations = {true};
    rig.click("Files", "Reset all settings");
    EXPECT_EQ(settings(), defaults);
    EXPECT_EQ(calibration().portExtension(), PortExtension());
    EXPECT_TRUE(rig.get<Memories>().memories().at(0).isEmpty());

    // The reset must have reached the store too, and Kestel's calibration, made before it in
    // another profile, must still be there.
    rig.restart();
    EXPECT_FALSE(calibration().storedCalibration());
    bench.connect(rig, Workbench::kKestelPort);
    EXPECT_TRUE(calibration().storedCalibration());
}

TEST_F(ProfilesTest, AKitAndAPortExtensionStayWithTheirProfileWithoutACalibration)
{
    // No device has been connected yet. The edits land in Morva's profile, which is why they are
    // looked for after connecting Morva below.
    type("kitSpin0", "42");
    type("s11DelaySpin", "0.000000002");
    const CalKit kit = calibration().kit();
    const PortExtension extension = calibration().portExtension();
    ASSERT_EQ(kit.open.c0, 42);
    ASSERT_DOUBLE_EQ(extension.s11Delay, 2e-9);

    for (const bool restarted : {false, true}) {
        if (restarted)
            rig.restart();
        bench.connect(rig, Workbench::kSabrelPort);
        EXPECT_EQ(calibration().kit(), idealKit());
        EXPECT_EQ(calibration().portExtension(), PortExtension());
        bench.connect(rig, Workbench::kMorvaPort);
        EXPECT_EQ(calibration().kit(), kit);
        EXPECT_EQ(rig.get<QDoubleSpinBox>("kitSpin0").value(), 42);
        EXPECT_EQ(calibration().portExtension(), extension);
        // Kit and extension came back although there is no calibration to carry them.
        EXPECT_FALSE(calibration().summary().available);
    }
    // A stored document with a kit and an extension but no measured standard is normal, and must
    // not be reported as an unusable calibration.
    EXPECT_FALSE(rig.log(LogLevel::Warning).join('\n').contains("Saved calibration ignored"));
}

TEST_F(ProfilesTest, AKitTypedBesideATwoPortCalibrationStaysWithItsProfile)
{
    bench.connect(rig, Workbench::kSabrelPort);
    const CalibrationBench twoPort;
    // A solved two-port set from the calibration bench, brought in through a file, which spares
    // the test from capturing the standards one by one.
    const QJsonObject document = calibrationToJson(twoPort.slot(), {}, solveTwoPortSolt(twoPort.soltInput()));
    rig.prompts.paths = {folder.write("two-port.json", QJsonDocument(document).toJson())};
    rig.click("Calibrate", "Import file");
    ASSERT_TRUE(calibration().summary().twelveTerm);
    // For the next calibration: the set in force does not depend on it.
    type("kitSpin0", "42");
    const CalKit kit = calibration().kit();
    // Taken after the kit was typed, so the loop checks both at once: the new kit is kept, and the
    // solved set is not recomputed or dropped because of it.
    const std::optional<TwelveTermCalibration> set = calibration().storedCalibration()->twelveTerm;

    for (const bool restarted : {false, true}) {
        if (restarted)
            rig.restart();
        bench.connect(rig, Workbench::kMorvaPort);
        bench.connect(rig, Workbench::kSabrelPort);
        EXPECT_EQ(calibration().kit(), kit) << (restarted ? "restarted" : "switched");
        EXPECT_EQ(calibration().storedCalibration()->twelveTerm, set);
    }
}

TEST_F(ProfilesTest, AResetOfTheCalibrationKeepsThePortExtensionForTheNextStart)
{
    bench.connect(rig, Workbench::kMorvaPort);
    calibrate();
    type("s21DelaySpin", "0.000000003");
    // Drops the calibration but leaves the delay, which was typed into the port extension and not
    // measured.
    rig.click("Calibrate", "Reset");
    const PortExtension extension = calibration().portExtension();
    ASSERT_DOUBLE_EQ(extension.s21Delay, 3e-9);

    rig.restart();
    EXPECT_EQ(calibration().portExtension(), extension);
    EXPECT_FALSE(calibration().storedCalibration());
}

TEST_F(ProfilesTest, ADelayWorkedOutBeyondTheBoxesIsHeldToThemAndTheCalibrationIsKept)
{
    bench.connect(rig, Workbench::kMorvaPort);
    calibrate();
    const std::optional<StoredCalibration> applied = calibration().storedCalibration();
    // A marker on a crystal's resonance can read a group delay of milliseconds.
    calibration().addDelay(SParam::S21, 3e-3);
    // Delays are held to 1 ms either way: 3e-3 s becomes 1e-3 and -5e-3 s becomes -1e-3. The value
    // kept and the one shown in the box must agree, or the next edit would start from another
    // number.
    calibration().addDelay(SParam::S11, -5e-3);
    EXPECT_EQ(calibration().portExtension().s21Delay, 1e-3);
    EXPECT_EQ(calibration().portExtension().s11Delay, -1e-3);
    EXPECT_EQ(rig.get<QDoubleSpinBox>("s21DelaySpin").value(), 1e-3);

    rig.restart();
    // The document stored with the held delays must load again, as a refused one would cost the
    // user the calibration. The slot is compared alone because the delays were added after
    // `applied` was taken.
    ASSERT_TRUE(calibration().storedCalibration());
    EXPECT_EQ(calibration().storedCalibration()->slot, applied->slot);
    EXPECT_EQ(calibration().portExtension().s21Delay, 1e-3);
    EXPECT_EQ(calibration().portExtension().s11Delay, -1e-3);
}

TEST_F(ProfilesTest, AnEditOfTheCalibrationsSettingsIsStoredWithoutASessionSave)
{
    bench.connect(rig, Workbench::kMorvaPort);
    calibrate();
    // After that, the session is saved only when something of its own changes, such as the enhanced response.
    ASSERT_TRUE(waitUntil([] { return sessionSaves() > 0; }));
    // Compares the two stored documents of the profile, the calibration and the settings, with
    // what the window holds now. It is true only when both have caught up.
    const auto storeHoldsTheWindow = [&] {
        const std::optional<StoredCalibration> held = calibration().profileCalibration();
        return storedDocument(storeKey::activeCalibration(Profile::Morva)) ==
                   calibrationToJson(held->slot, held->correction, held->twelveTerm) &&
               storedDocument(storeKey::profileSettings(Profile::Morva)) ==
                   settingsToJson(rig.get<Profiles>().collectSettings());
    };
    // One edit for the port extension, one for the kit and one for the way the calibration is
    // applied, each made through the widget a user would touch.
    const std::pair<const char*, std::function<void()>> edits[] = {
        {"port extension", [&] { type("s21DelaySpin", "0.000000003"); }},
        {"kit", [&] { type("kitSpin17", "12"); }},
        {"enhanced response", [&] { rig.click("Calibrate", "Enhanced response (S21)"); }},
    };
    for (const auto& [what, edit] : edits) {
        const int saves = sessionSaves();
        edit();
        // Right after the edit the store must still be behind. This proves that the edit changed
        // something; without it the wait below could succeed at once and show nothing.
        ASSERT_FALSE(storeHoldsTheWindow()) << what;
        EXPECT_TRUE(waitUntil(storeHoldsTheWindow)) << what;
        // The store caught up while the count stood still, so the write did not come from a
        // session save.
        EXPECT_EQ(sessionSaves(), saves) << what;
    }
    EXPECT_TRUE(calibration().summary().switches.enhanced);
}

TEST_F(ProfilesTest, AStoredCalibrationThatCannotBeUsedStaysUntilTheUserSetsAnythingInItsPlace)
{
    const QString key = storeKey::activeCalibration(Profile::Morva);
    const auto restartWith = [&](const QByteArray& document) {
        // The callback runs after the old window has closed and before the new one opens, so
        // whatever the old one stores on closing cannot overwrite the planted document. Copies
        // from an earlier case are removed here as well.
        rig.restart([&] {
            for (const QFileInfo& copy : setAsideCopies())
                QFile::remove(copy.filePath());
            QSettings().setValue(key, document);
        });
    };
    // Standards are lists of real and imaginary parts, one pair for each frequency. Two
    // frequencies need four numbers, and a single 1 is not even one complete value.
    const QByteArray unreadable = R"({"freqs": [1e6, 2e6], "kit": {}, "open": [1]})";
    // This one reads, but its thru lies below the tracking that an earlier version still accepted.
    const QByteArray unsolvable = R"({"freqs": [1e6, 2e6], "kit": {}, "thru": [1, 0, 2e-6, 0]})";
    const std::pair<QByteArray, QString> documents[] = {
        {unreadable, "Invalid complex coefficient in calibration slot."},
        {unsolvable, "Its measured standards give no usable error terms. It is kept in the settings until another "
                     "takes its place."},
    };
    for (const auto& [document, why] : documents) {
        restartWith(document);
        EXPECT_THAT(rig.log(LogLevel::Warning), Contains("Saved calibration ignored: " + why));
        EXPECT_FALSE(calibration().summary().available);
        // Saving the session, changing the device and closing the window all pass without an edit
        // by the user, so the stored bytes must come through them unchanged and uncopied.
        rig.get<Session>().saveSession();
        bench.connect(rig, Workbench::kSabrelPort);
        bench.connect(rig, Workbench::kMorvaPort);
        rig.restart();
        EXPECT_EQ(QSettings().value(key).toByteArray(), document);
        EXPECT_TRUE(setAsideCopies().isEmpty());

        // The first edits by the user since the bad document was loaded. They need the place in
        // the store, so the document has to be copied before it is replaced.
        type("kitSpin0", "7.5");
        type("s11DelaySpin", "0.000000000111");
        // The store follows an edit after a delay, so the copy has to be waited for.
        ASSERT_TRUE(waitUntil([] { return !setAsideCopies().isEmpty(); })) << document.toStdString();
        EXPECT_THAT(rig.log(LogLevel::Warning),
                    Contains("The saved MorvaVNA calibration that could not be used was copied to " +
                             QDir::toNativeSeparators(setAsideCopies().value(0).filePath()) + ", and is replaced now"));
        // Leaves the profile and restarts, so that the kit and the delay checked next come from
        // the store and not from memory.
        bench.connect(rig, Workbench::kSabrelPort);
        rig.restart();
        bench.connect(rig, Workbench::kMorvaPort);
        EXPECT_EQ(calibration().kit().open.c0, 7.5);
        EXPECT_EQ(calibration().portExtension().s11Delay, 1.11e-10);
        const QFileInfoList copies = setAsideCopies();
        // Exactly one copy although two values were edited and the profile was stored again later:
        // once replaced, the document is not set aside a second time. The copy holds it byte for
        // byte.
        ASSERT_EQ(copies.size(), 1);
        EXPECT_EQ(fileBytes(copies[0].filePath()), document);
    }

    // Further ways to take the document's place: a new calibration, a reset with a standard
    // captured but not yet applied, and a reset of the whole profile, which needs its question
    // answered with Yes.
    const std::pair<const char*, std::function<void()>> replacements[] = {
        {"calibrating", [&] { calibrate(); }},
        {"resetting a staged standard",
         [&] {
             rig.awaitSweep([&] { rig.click("Calibrate", "Open"); });
             rig.click("Calibrate", "Reset");
         }},
        {"resetting the profile",
         [&] {
             rig.prompts.confirmations = {true};
             rig.click("Files", "Reset all settings");
         }},
    };
    for (const auto& [what, replace] : replacements) {
        restartWith(unreadable);
        bench.connect(rig, Workbench::kMorvaPort);
        replace();
        rig.restart();
        // Read from the store after a restart, so a replacement held back until the window closes
        // counts too.
        EXPECT_NE(QSettings().value(key).toByteArray(), unreadable) << what;
        ASSERT_EQ(setAsideCopies().size(), 1) << what;
        EXPECT_EQ(fileBytes(setAsideCopies()[0].filePath()), unreadable) << what;
    }
}

TEST_F(ProfilesTest, AStoredCalibrationThatCannotBeUsedIsNeverReplacedWithoutACopy)
{
    const QString key = storeKey::activeCalibration(Profile::Morva);
    const QByteArray unreadable = R"({"freqs": [1e6, 2e6], "kit": {}, "open": [1]})";
    rig.restart([&] {
        for (const QFileInfo& copy : setAsideCopies())
            QFile::remove(copy.filePath());
        QSettings().setValue(key, unreadable);
    });
    bench.connect(rig, Workbench::kMorvaPort);
    // Where the copy would go, a file stands in the way of the folder.
    const QString folder = QFileInfo(QSettings().fileName()).absolutePath();
    // The settings folder is moved away and an empty file takes its name, so no folder can be
    // found or created at that path and writing the copy has to fail.
    ASSERT_TRUE(QDir().rename(folder, folder + ".moved"));
    ASSERT_TRUE(QFile(folder).open(QIODevice::WriteOnly));

    // Three occasions to store the profile: an edit, a session save and a new calibration. They
    // must produce one error between them, not one each.
    type("kitSpin0", "7.5");
    rig.get<Session>().saveSession();
    calibrate();
    const QStringList errors = rig.log(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("The saved MorvaVNA calibration that could not be used stays in the settings, "
                                     "and the MorvaVNA calibration, kit and port extension are not stored until a "
                                     "copy of it can be written: "))
        << errors[0].toStdString();
    // The program must not claim a copy that it could not write.
    EXPECT_FALSE(rig.log(LogLevel::Warning).join('\n').contains("was copied to"));

    // Once the copy can be written, at the latest when the window closes, all that was set since is stored.
    QFile::remove(folder);
    ASSERT_TRUE(QDir().rename(folder + ".moved", folder));
    // Closing the window is the last occasion to store what was set while the folder was gone.
    // With the folder back, the copy is written first and the new values follow.
    rig.restart();
    ASSERT_EQ(setAsideCopies().size(), 1);
    EXPECT_EQ(fileBytes(setAsideCopies()[0].filePath()), unreadable);
    bench.connect(rig, Workbench::kMorvaPort);
    // The kit typed and the calibration made during the failure both arrive, so nothing set in
    // that time was lost.
    EXPECT_EQ(calibration().kit().open.c0, 7.5);
    EXPECT_TRUE(calibration().summary().available);
}

TEST_F(ProfilesTest, AnExportedFileBringsTheSettingsBackAndToTheDevice)
{
    bench.connect(rig, Workbench::kKestelPort);
    rig.setStimulus(400, 470, 51);
    rig.sweep();
    rig.choose(rig.get<QComboBox>("powerCombo"), "1");
    rig.choose(rig.get<QComboBox>("languageCombo"), "Deutsch");
    const std::string exported = settings();
    // The same path twice: the export takes the first answer and the import the second.
    rig.prompts.paths = {folder.path("s.json"), folder.path("s.json")};
    rig.click("Files", "Export settings...");

    // Moves stimulus, power and language away from the exported values, so that the comparison
    // after the import cannot pass by itself.
    rig.setStimulus(1, 30, 11);
    rig.sweep();
    rig.choose(rig.get<QComboBox>("powerCombo"), "0");
    rig.choose(rig.get<QComboBox>("languageCombo"), "English");
    rig.click("Files", "Import settings...");
    EXPECT_EQ(settings(), exported);
    // Asks the simulated device, not the window: the imported power has to be sent to the hardware
    // as well.
    EXPECT_EQ(bench.kestel.state().power, 1);

    // Shows that the imported language was stored and is the one the next start comes up in.
    rig.restart();
    EXPECT_EQ(languageCode(currentLanguage()), "de");
}

TEST_F(ProfilesTest, AFileThatSwitchesTheDevicesOwnCalibrationOffLeavesNoSweepCorrectedTwice)
{
    bench.rig.setErrorBox(typicalErrors);
    bench.connect(rig, Workbench::kMorvaPort);
    calibrate();
    // The reading to return to, taken with the device's own calibration off. The settings file
    // written next records that switch as off.
    const Complex raw = rig.sweep().first().s11;
    rig.prompts.paths = {folder.write("s.json", QByteArray::fromStdString(settings()))};
    rig.awaitSweep([&] { rig.click("Calibrate", "Use device's own calibration"); });
    const SweepControl& sweeps = rig.get<SweepControl>();
    // The device's own correction must visibly change the reading, or the comparison after the
    // import would pass even if the file had no effect.
    ASSERT_GT(std::abs(sweeps.lastSweep().first().s11 - raw), 1e-2);

    // The import switches the device's own calibration off again, and the very next sweep must
    // already match the first reading. A sweep still corrected by the device would be corrected a
    // second time here.
    rig.awaitSweep([&] { rig.click("Files", "Import settings..."); });
    EXPECT_LT(std::abs(sweeps.lastSweep().first().s11 - raw), 1e-4);
}

TEST_F(ProfilesTest, AFileThatIsNoSettingsFileIsRefusedAndChangesNothing)
{
    const std::string before = settings();
    // Three ways to fail: a file that does not exist, JSON that breaks off, and JSON that is valid
    // but lacks the content of a settings file. The last two get the same message.
    rig.prompts.paths = {folder.path("missing.json"), folder.write("cut.json", "{\"stimulus\": {"),
                         folder.write("foreign.json", "{\"stimulus\": {}}")};
    // Each click takes the next path from the queue.
    for (int i = 0; i < 3; ++i)
        rig.click("Files", "Import settings...");
    EXPECT_THAT(rig.prompts.warnings(), ElementsAre("Import settings: No such file or directory",
                                                    "Import settings: Not a Quarlyn settings file.",
                                                    "Import settings: Not a Quarlyn settings file."));
    EXPECT_EQ(settings(), before);
}

TEST_F(ProfilesTest, AStoreFromBeforeTheProfilesIsTakenOver)
{
    rig.restart([] {
        // Starts from the defaults and changes the start frequency alone, so that 144 MHz in the
        // new window can only come from this document.
        Settings old = defaultSettings();
        old.startMHz = 144;
        QSettings store;
        // Removes what the first window stored for the profiles; otherwise those entries would
        // stand beside the old key and the store would not look like one from before them.
        store.clear();
        store.setValue("session/settings", QJsonDocument(settingsToJson(old)).toJson());
    });
    EXPECT_EQ(rig.get<Stimulus>().startMHz(), 144);
}

} // namespace
