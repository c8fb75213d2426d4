/*
 * Tests how named calibration slots are kept per device profile in cal-slots.json, and how older
 * files are taken over. The fixture gives each test its own temporary folder, writes and reads the
 * raw file there, and creates NamedSlots objects on it; a new object stands for a program start.
 * Tests then compare three views: what the object answers, what the file holds, and what was
 * logged or returned as an error. The two SlotsFile tests call the parser directly, without a
 * folder.
 */
#include "core/settings/named_slots.h"
#include "tests/support/calibration_bench.h"
#include "tests/support/log_capture.h"
#include "tests/support/printers.h"

#include <QDir>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class Slots : public testing::Test
{
protected:
    // A failed assertion in here ends only this helper, not the test that called it.
    void put(const QString& name, const QByteArray& bytes) const
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A missing file and an empty one both give empty bytes.
    QByteArray get(const QString& name = "cal-slots.json") const
    {
        QFile file(folder.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    NamedSlots load() const { return NamedSlots(folder.path()); }
    // Saves whatever the fixture's slot holds at that moment, so a test changes the slot first and
    // then calls this. The reason for a failure is left in the fixture's error.
    bool save(NamedSlots& named, Profile profile, const QString& name)
    {
        return named.save(profile, name, slot, {}, std::nullopt, &error);
    }

    static QByteArray text(const QJsonObject& object) { return QJsonDocument(object).toJson(); }

    QTemporaryDir folder;
    LogCapture log;
    CalibrationSlot slot = CalibrationBench().slot();
    // Built from the slot above, so it has to be declared after it: members are initialized in the
    // order of their declaration.
    QJsonObject document = calibrationToJson(slot, {}, std::nullopt);
    QString error;
};

TEST_F(Slots, SurviveARestartPerProfileUnderAnyName)
{
    // Quotes, a backslash and a line break need escaping in JSON, the braces could mislead a
    // scanner that counts them inside strings, and "%2" could be replaced if a message were put
    // together with placeholders.
    const QString odd = "a \"b\\\" {Ω},\n%2";
    NamedSlots named = load();
    ASSERT_TRUE(save(named, Profile::Kestel, odd) && save(named, Profile::Kestel, "Z") &&
                save(named, Profile::Sabrel, "profiles"));
    EXPECT_EQ(log.lines(LogLevel::Info).first(), "Saved named calibration slot '" + odd + "' for profile 0");

    // Qt's own parser is the judge of the file.
    const QJsonObject profiles{{"0", QJsonObject{{odd, document}, {"Z", document}}},
                               {"2", QJsonObject{{"profiles", document}}}};
    EXPECT_EQ(QJsonDocument::fromJson(get()).object(), QJsonObject({{"version", 2}, {"profiles", profiles}}));

    named = load();
    // The names come back sorted by character code, not in the order of saving: "Z" comes before
    // "a".
    EXPECT_EQ(named.names(Profile::Kestel), QStringList({"Z", odd}));
    EXPECT_FALSE(named.document(Profile::Morva, "Z"));
    CalibrationSlot recalled;
    PortExtension correction;
    EXPECT_TRUE(
        calibrationFromJson(named.document(Profile::Kestel, odd).value_or(QJsonObject()), &recalled, &correction));
    EXPECT_EQ(recalled, slot);

    ASSERT_TRUE(named.remove(Profile::Kestel, odd) && named.remove(Profile::Kestel, "Z") &&
                named.remove(Profile::Sabrel, "profiles"));
    // A profile that loses its last slot also loses its key, so "profiles" ends up empty.
    EXPECT_EQ(QJsonDocument::fromJson(get()).toJson(QJsonDocument::Compact), R"({"profiles":{},"version":2})");
}

// Both objects are created before anything is saved, so neither has seen the other's slots. Each
// change therefore has to start from the file as it is now: a save of "c" from the first object's
// own memory would drop "b", and the second could not remove "a".
TEST_F(Slots, TwoRunningProgramsKeepEachOthers)
{
    NamedSlots first = load();
    NamedSlots second = load();
    ASSERT_TRUE(save(first, Profile::Kestel, "a") && save(second, Profile::Sabrel, "b") &&
                save(first, Profile::Kestel, "c") && second.remove(Profile::Kestel, "a"));
    EXPECT_EQ(load().names(Profile::Kestel), QStringList{"c"});
    EXPECT_EQ(load().names(Profile::Sabrel), QStringList{"b"});
}

TEST_F(Slots, AFailedChangeLeavesEverythingAsItWas)
{
    const QString inner = folder.filePath("inner");
    NamedSlots named(inner);
    ASSERT_TRUE(save(named, Profile::Morva, "A"));
    const QByteArray before = get("inner/cal-slots.json");

    // A slot with a NaN is refused before the file is touched, even though a slot of that name
    // exists already.
    slot.open[3] = qQNaN();
    EXPECT_FALSE(save(named, Profile::Morva, "A"));
    EXPECT_EQ(error, "Invalid complex coefficient in calibration slot.");
    EXPECT_EQ(get("inner/cal-slots.json"), before);

    // The slot is made valid again, so that the failures below can come only from the folder.
    slot.open[3] = 0.5;
    QDir(inner).removeRecursively();
    put("inner", "a file where the folder should be");
    EXPECT_FALSE(save(named, Profile::Morva, "A"));
    EXPECT_FALSE(save(named, Profile::Morva, "B"));
    EXPECT_FALSE(named.remove(Profile::Morva, "A"));
    // The message is that of the failed save of "B", since the removal was not given the error to
    // fill.
    EXPECT_EQ(error, "Could not create the calibration slot directory: " + inner);
    // The slots in memory have to match the last successful change: "B" was not added and "A" was
    // not removed.
    EXPECT_EQ(named.names(Profile::Morva), QStringList{"A"});
    EXPECT_EQ(named.document(Profile::Morva, "A"), document);
}

TEST_F(Slots, AForeignFileIsReportedAndNeverOverwritten)
{
    const QString unreadable = "Could not load calibration slots: ";
    // Each case holds the file's bytes, the prefix that only the log shows, and the reason that a
    // later save returns. The prefix is empty where the JSON is readable but its layout is not
    // supported. One unknown profile key is enough to refuse a whole file.
    const std::tuple<QByteArray, QString, QString> cases[] = {
        {R"({"version": 2, "profiles": {"1": {"A": {"freqs": [1, 2)", unreadable, "invalid termination by number"},
        {QByteArray(100'000, '['), unreadable, "too deeply nested document"},
        {"[]", unreadable, "Calibration slot file must contain a JSON object."},
        {R"({"profiles": {}})", "", "Unsupported calibration slot file format."},
        {R"({"version": 2, "profiles": []})", "", "Unsupported calibration slot file format."},
        {R"({"version": 2, "profiles": {"0": {"A": {}}, "3": {}}})", "",
         "Unsupported device profile in the calibration slot file."},
        {R"({"version": 2, "profiles": {"0": 1}})", "", "Unsupported device profile in the calibration slot file."},
        {R"({"A": {"freqs": []}, "B": {}})", "", "Unsupported legacy calibration slot file format."},
    };
    // A valid single-slot file lies next to the bad one, yet it must not be imported in its place:
    // the Morva profile stays empty.
    put("cal-slot.json", text(document));
    for (const auto& [bytes, prefix, reason] : cases) {
        put("cal-slots.json", bytes);
        NamedSlots named = load();
        EXPECT_EQ(log.lines(LogLevel::Warning).last(), prefix + reason);
        EXPECT_TRUE(named.names(Profile::Kestel).isEmpty() && named.names(Profile::Morva).isEmpty());
        EXPECT_FALSE(save(named, Profile::Morva, "A"));
        EXPECT_EQ(error, reason);
        EXPECT_EQ(get(), bytes);
    }
}

TEST(SlotsFile, NoTruncationPassesForAWholeFile)
{
    // The strings contain an escaped quote, brackets and a backslash before the closing quote, so
    // a check that merely counted brackets would find the end in the wrong place.
    const QByteArray whole = R"({"version":2,"profiles":{"1":{"\"}":{"freqs":[[-1.5E+3,true],[]],"name":"]\\"}}}})";
    SlotsFileError error;
    // A byte order mark in front is accepted, while a second document after the first is not.
    EXPECT_TRUE(parseSlotsFile("\xef\xbb\xbf" + whole, &error));
    EXPECT_FALSE(parseSlotsFile(whole + whole, &error));
    for (qsizetype length = 0; length < whole.size(); ++length)
        EXPECT_FALSE(parseSlotsFile(whole.first(length), &error)) << length;
}

// The new layout nests a slot deeper than the old ones did, below "profiles" and a profile key. A
// slot just within the parser's depth limit in its old place could exceed it in the new one, and
// the file would then be refused at the next start. Text the parser refuses outright gives an
// empty file here, which has to be readable too.
TEST(SlotsFile, MigratesNoSlotThatWouldMakeTheNewFileUnreadable)
{
    SlotsFileError error;
    for (const int depth : {1, 58, 59, 60, 61, 62, 63, 64, 65}) {
        const QByteArray slot = R"({"freqs": )" + QByteArray(depth, '[') + QByteArray(depth, ']') + '}';
        SlotsFile file = parseSlotsFile(R"({"A": )" + slot + '}', &error).value_or(SlotsFile());
        EXPECT_TRUE(parseSlotsFile(slotsFileText(file), &error)) << depth;
        file.of(Profile::Morva) = parseSingleSlotFile(slot);
        EXPECT_TRUE(parseSlotsFile(slotsFileText(file), &error)) << depth;
    }
}

TEST_F(Slots, AFileWithoutProfilesIsBackedUpOnceAndBecomesTheMorvas)
{
    const QByteArray legacy = text({{"A", document}, {"B", document}});
    put("cal-slots.json", legacy);
    NamedSlots named = load();
    // Loading writes only the backup; the file itself keeps its old layout until the first change.
    EXPECT_EQ(get(), legacy);
    EXPECT_EQ(get("cal-slots.json.legacy.json"), legacy);

    ASSERT_TRUE(save(named, Profile::Kestel, "C"));
    EXPECT_EQ(QJsonDocument::fromJson(get())["profiles"]["1"]["A"]["cal"], document);
    EXPECT_EQ(load().document(Profile::Morva, "B"), document);

    put("cal-slots.json", text({{"D", document}}));
    EXPECT_EQ(load().names(Profile::Morva), QStringList{"D"});
    // A second old-style file is loaded, but the backup of the first one is not overwritten.
    EXPECT_EQ(get("cal-slots.json.legacy.json"), legacy);
}

TEST_F(Slots, WithoutItsBackupSuchAFileCanBeRecalledButNotChanged)
{
    put("cal-slots.json", text({{"A", document}}));
    // The link points into a folder that does not exist, so no backup can be written through it.
    // Without a backup the old file must not be replaced, and the removal below is refused.
    ASSERT_TRUE(QFile::link(folder.filePath("no/such/folder"), folder.filePath("cal-slots.json.legacy.json")));
    NamedSlots named = load();
    EXPECT_EQ(named.document(Profile::Morva, "A"), document);
    EXPECT_FALSE(named.remove(Profile::Morva, "A", &error));
    EXPECT_EQ(error, "Could not back up the legacy calibration slots.");
}

TEST_F(Slots, ASingleSlotFileFillsAnEmptyMorvaProfile)
{
    document.remove("name");
    put("cal-slot.json", text(document));
    // A slot without a name of its own is listed as "Imported". The import is not written to disk
    // yet, or this name would still show up at the end of the test.
    EXPECT_EQ(load().names(Profile::Morva), QStringList{"Imported"});

    document["name"] = "Bench";
    put("cal-slot.json", text(document));
    NamedSlots named = load();
    ASSERT_TRUE(save(named, Profile::Morva, "New"));
    // Saving another slot also writes the imported one to cal-slots.json.
    EXPECT_EQ(load().document(Profile::Morva, "Bench"), document);
    ASSERT_TRUE(named.remove(Profile::Morva, "Bench"));
    // The single-slot file is still there, but "Bench" does not return, because the profile now
    // has a slot of its own.
    EXPECT_EQ(load().names(Profile::Morva), QStringList{"New"});
    EXPECT_EQ(get("cal-slot.json"), text(document));
}

} // namespace
