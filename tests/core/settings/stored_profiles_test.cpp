/*
 * Exercises the settings store and, on top of it, the per-family profiles, down to the bytes in
 * the file that QSettings names. A store gathers changes in memory and writes them by itself after
 * a while, on flush(), or when it is destroyed. For that reason several tests close a scope before
 * they look at the file or open a second store. The profile tests then save, damage or remove
 * single keys and check what loadProfile and migrateLegacySettings make of the rest.
 */
#include "core/settings/settings_store.h"
#include "core/settings/stored_profiles.h"
#include "tests/support/log_capture.h"
#include "tests/support/printers.h"
#include "tests/support/wait.h"

#include <QDir>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

// Reads the raw bytes past any cache of the store. A missing or unreadable file gives an empty
// array, so waitUntil can poll this before the first write.
QByteArray fileOnDisk()
{
    QFile file(QSettings().fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(SettingsStore, WritesByItselfAndAtTheEnd)
{
    {
        SettingsStore store;
        store.setValue("a/gone", 1);
        store.setValue("a/rect", "1,2,3,4");
        EXPECT_EQ(store.value("a/gone"), 1);
        // No flush() is called here, so the text can only get to the file through the store's own
        // delayed write.
        EXPECT_TRUE(waitUntil([] { return fileOnDisk().contains("gone=1"); }));
        store.remove("a/gone");
        store.setValue("a/empty", "");
    }
    // The last two changes were written by the destructor. The quotes around rect matter:
    // QSettings would read a bare 1,2,3,4 as a list of four strings, not as one value.
    EXPECT_EQ(fileOnDisk(), "[a]\nempty=\nrect=\"1,2,3,4\"\n");
    EXPECT_EQ(SettingsStore().value("a/rect"), "1,2,3,4");
}

TEST(SettingsStore, LeavesTheFileAloneWhenNothingChanged)
{
    // QSettings drops comment lines when it rewrites an INI file, so equal bytes at the end prove
    // that nothing was written. INI values are read back as strings, so true and 7 must be
    // compared with the stored text without regard to their type.
    const QByteArray byHand = "; a rewrite would drop this line\n[a]\nflag=true\nnumber=7\nbytes=@ByteArray(x)\n";
    QFile file(QSettings().fileName());
    // The folder has to be made first, since opening a QFile does not create directories.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()) && file.open(QIODevice::WriteOnly));
    file.write(byHand);
    file.close();

    SettingsStore store;
    store.setValue("a/flag", true);
    store.setValue("a/number", 7);
    store.setValue("a/bytes", QByteArray("x"));
    store.remove("a/absent");
    store.flush();
    EXPECT_EQ(fileOnDisk(), byHand);
}

TEST(SettingsStore, WarnsOnceOfFailedWritesAndMakesUpForThem)
{
    const LogCapture log;
    SettingsStore store;
    const QString folder = QFileInfo(QSettings().fileName()).path();
    QDir(folder).removeRecursively();
    QDir().mkpath(QFileInfo(folder).path());
    // A plain file now bears the name of the settings folder, so the folder cannot be created and
    // each write fails until the obstacle is removed.
    QFile obstacle(folder);
    ASSERT_TRUE(obstacle.open(QIODevice::WriteOnly));

    for (const char* key : {"a/first", "a/second"}) {
        store.setValue(key, 1);
        store.flush();
    }
    EXPECT_EQ(log.lines(LogLevel::Warning).size(), 1);

    obstacle.remove();
    // Nothing was set since the failed attempts, so both keys must still have been pending.
    store.flush();
    EXPECT_EQ(fileOnDisk(), "[a]\nfirst=1\nsecond=1\n");
}

TEST(StoredProfiles, StayApartButForTheSharedValues)
{
    Settings kestel = defaultSettings(Profile::Kestel);
    kestel.points = 401;
    Settings sabrel = defaultSettings(Profile::Sabrel);
    sabrel.points = 4501;
    sabrel.prefix = "bench";
    sabrel.autoSaveDir = "/data";
    {
        SettingsStore store;
        EXPECT_EQ(storedActiveProfile(store), Profile::Morva);
        saveActiveProfile(store, Profile::Kestel, kestel);
        // Saved last, so Sabrel becomes the active profile and its prefix and folder replace the
        // shared ones that Kestel had saved.
        saveActiveProfile(store, Profile::Sabrel, sabrel);
    }
    EXPECT_EQ(QSettings().allKeys().join(' '),
              "files/autoSaveDir files/prefix profile/active "
              "profiles/kestelvna/settings profiles/sabrelvna/settings profiles/store");
    SettingsStore store;
    EXPECT_EQ(storedActiveProfile(store), Profile::Sabrel);
    EXPECT_EQ(loadProfile(store, Profile::Sabrel, "auto"), sabrel);

    // The language is kept under its own key, outside the profile records, and therefore shows up
    // in Kestel's settings too.
    store.setValue("ui/lang", "ja");
    store.remove("profiles/kestelvna/settings"); // its copy among all profiles steps in
    kestel.lang = "ja";
    kestel.prefix = "bench";
    kestel.autoSaveDir = "/data";
    EXPECT_EQ(loadProfile(store, Profile::Kestel, "auto"), kestel);
}

TEST(StoredProfiles, ADamagedDocumentDoesNotHandOneFamilysSettingsToAnother)
{
    SettingsStore store;
    // JSON cut off in the middle. Saving Kestel over it must not make Kestel's values an answer
    // for Morva, which has no record.
    store.setValue("profiles/store", QByteArray("{\"version\": 2, \"prof"));
    saveActiveProfile(store, Profile::Kestel, defaultSettings(Profile::Kestel));
    EXPECT_EQ(loadProfile(store, Profile::Morva, "auto"), defaultSettings(Profile::Morva));
}

TEST(StoredProfiles, DefaultTracesOfAnotherFamilyAreMovedAndLogged)
{
    const LogCapture log;
    SettingsStore store;
    // Morva's default traces are stored under Sabrel's name, so loading has to recognise them as
    // untouched defaults.
    saveProfileSettings(store, Profile::Sabrel, defaultSettings(Profile::Morva));
    EXPECT_EQ(loadProfile(store, Profile::Sabrel, "auto").traces, defaultSettings(Profile::Sabrel).traces);
    EXPECT_EQ(log.lines(LogLevel::Info), QStringList{"Trace defaults moved to the current set for profile 2"});
}

TEST(StoredProfiles, TheRecordFromBeforeProfilesMovesOnceWithItsLayout)
{
    struct Case
    {
        const char* display;
        int layout2;
        int layout3;
        int expected;
    };
    // The nonzero entries of slotArr decide the layout: one gives 0 whatever the other keys say,
    // two give 1 + layout2, three give 6 for the oversized layout3 of 9, and four give 7. A layout
    // already in the record wins over the count, hence 4 in the last case.
    const Case cases[] = {
        {R"("slotArr": [0, 2, 0, 0])", 1, 1, 0}, {R"("slotArr": [1, 2, 0, 0])", 0, 1, 1},
        {R"("slotArr": [1, 2, 0, 0])", 1, 0, 2}, {R"("slotArr": [1, 2, 0, 3])", 1, 9, 6},
        {R"("slotArr": [1, 2, 1, 1])", 0, 0, 7}, {R"("slotArr": [1, 2, 1, 1], "layout": 4)", 0, 0, 4},
    };
    SettingsStore store;
    for (const Case& c : cases) {
        // The migration leaves an existing record alone, so each case has to start without one.
        store.remove("profiles/morvavna/settings");
        store.setValue("session/settings", R"({"stimulus": {}, "display": {)" + QByteArray(c.display) + "}}");
        store.setValue("session/layout2", c.layout2);
        store.setValue("session/layout3", c.layout3);
        migrateLegacySettings(store);
        EXPECT_EQ(loadProfile(store, Profile::Morva, "auto").layout, c.expected) << c.display;
        EXPECT_FALSE(store.contains("session/settings"));
    }

    // The record of the last case still exists, so its layout 4 stays and the 0 offered here is
    // not taken over.
    store.setValue("session/settings", QByteArray(R"({"stimulus": {}, "display": {"layout": 0}})"));
    migrateLegacySettings(store);
    EXPECT_EQ(loadProfile(store, Profile::Morva, "auto").layout, 4);

    store.remove("profiles/morvavna/settings");
    // Without a display part the old record is not migrated, and it must not be deleted either.
    store.setValue("session/settings", QByteArray(R"({"stimulus": {}})"));
    migrateLegacySettings(store);
    EXPECT_TRUE(store.contains("session/settings"));
}

} // namespace
