/*
 * Tests how settings are read from and written to JSON, for a single document and for a store with
 * one entry per device profile. settingsFromJson works on an existing Settings value, so what that
 * value held before matters: some parts survive when the document lacks them, others go back to
 * their defaults. The tests check this with complete, foreign, incomplete and out-of-range
 * documents. The ProfileStore tests then build on the same documents, nested under profile
 * numbers.
 */
#include "core/settings/profile_store.h"
#include "core/settings/settings_document.h"
#include "tests/support/printers.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Text that is not JSON, or whose top level is not an object, gives an empty object here, so it
// reaches the code under test as "{}".
QJsonObject parsed(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).object();
}

// The second argument holds the settings that the document is read over. The check does not stop
// the test, because the fatal form cannot be used in a function that returns a value.
Settings read(const QByteArray& text, Settings over = {})
{
    EXPECT_TRUE(settingsFromJson(parsed(text), &over)) << text.toStdString();
    return over;
}

TEST(SettingsDocument, EveryKeyReachesItsFieldAndComesBack)
{
    Settings s = read(R"({
        "stimulus": {"startMHz": 14, "stopMHz": 14.35, "points": 4501, "mode": 1, "avg": 8, "cwMHz": 145,
            "kestelPower": 3, "kestelIfBandwidthHz": 333, "morvaPowerLf": 0, "morvaPowerHf": 2, "morvaChannels": 1,
            "morvaIfAverage": 80, "sabrelPowerDbm": -30.25, "sabrelIfBandwidthHz": 777},
        "display": {"slotArr": [3, 0, 2, 1], "layout": 7, "logX": true, "smithReadout": 7, "smithAdmittance": true,
            "traces": [{"ch": 3, "fmt": 26, "chart": 3, "color": "teal", "perDiv": 2e-12, "ref": -4, "refPos": 6.5,
                        "auto": false}]},
        "markers": [{"hz": 14.2e6, "on": true, "trace": 7, "tracking": 5}], "deltaRef": 7,
        "measure": {"mode": 8, "vf": 0.82}, "files": {"tsFormat": 2, "prefix": "Ω"},
        "limit": {"enabled": true, "trace": 2, "upper": [[1e6, -10], [2e6], 5, [3e5, -20, 7]], "lower": [[1, 2]]},
        "autoSave": {"on": true, "dir": "/data"}, "calibration": {"apply": false, "enhanced": true, "device": true},
        "lang": "de"})");

    // Of the four upper limit entries, "[2e6]" and "5" are dropped for lack of a pair, and the
    // third number of "[3e5, -20, 7]" is ignored. The points keep the order of the document,
    // although 3e5 follows 1e6.
    const Settings expected{
        .startMHz = 14,
        .stopMHz = 14.35,
        .points = 4501,
        .sweepMode = SweepMode::Logarithmic,
        .avg = 8,
        .cwMHz = 145,
        .kestelPower = 3,
        .kestelIfBandwidthHz = 333,
        .morvaPowerLf = 0,
        .morvaPowerHf = 2,
        .morvaChannels = 1,
        .morvaIfAverage = 80,
        .sabrelPowerDbm = -30.25,
        .sabrelIfBandwidthHz = 777,
        .slotArr = {ChartKind::RectangularSmith, ChartKind::Empty, ChartKind::Smith, ChartKind::Rectangular},
        .layout = 7,
        .smithReadout = SmithReadout::ReIm,
        .smithAdmittance = true,
        .traces = {{{SParam::S22, TraceFormat::Gain, 3, "teal", {2e-12, -4, 6.5, false}}}},
        .logX = true,
        .markers = {{{true, 14.2e6, 7, MarkerSearch::ValleyRight}}},
        .deltaRef = 7,
        .measureMode = 8,
        .vf = 0.82,
        .tsFormat = TouchstoneFormat::DB,
        .prefix = "Ω",
        .limitEnabled = true,
        .limitTrace = 2,
        .limitUpper = {{1e6, -10}, {3e5, -20}},
        .limitLower = {{1, 2}},
        .autoSaveOn = true,
        .autoSaveDir = "/data",
        .calApply = false,
        .calEnhanced = true,
        .calDevice = true,
        .lang = "de",
    };
    EXPECT_EQ(s, expected);
    // The text is read over another profile's defaults, so a field that the writer left out would
    // show up as a difference.
    EXPECT_EQ(read(QJsonDocument(settingsToJson(s)).toJson(), defaultSettings(Profile::Sabrel)), expected);
    EXPECT_EQ(settingsToJson(s).value("version"), 1);
}

TEST(SettingsDocument, AForeignDocumentChangesNothing)
{
    // Both "stimulus" and "display" have to be present; either one alone is not enough. The last
    // two texts check that.
    for (const char* text : {"", "[]", R"({"stimulus": {}})", R"({"display": {}})"}) {
        Settings settings = defaultSettings();
        QString error;
        EXPECT_FALSE(settingsFromJson(parsed(text), &settings, &error));
        EXPECT_EQ(error, "Not a Quarlyn settings file.");
        EXPECT_EQ(settings, defaultSettings());
    }
}

TEST(SettingsDocument, MissingScalarsAreResetButMissingListEntriesAndLayoutKept)
{
    Settings before = defaultSettings(Profile::Sabrel);
    before.layout = 5;
    before.limitUpper = {{1, 2}};
    // Starts from plain defaults, not from the earlier settings: scalars and the limit line go
    // back to these, while the layout, the traces and the markers are carried over.
    Settings expected;
    expected.layout = 5;
    expected.traces = before.traces;
    expected.markers = before.markers;
    expected.lang = "en";
    // The two keys need only be there: their values are not objects, and the document is still
    // accepted, as is its unexpected version number.
    EXPECT_EQ(read(R"({"stimulus": 1, "display": 1, "version": 7})", before), expected);

    // A layout of the wrong type becomes 1, whereas a missing one was kept above. In the same way
    // the unusable first trace is reset, while the traces the list does not mention stay as they
    // were. Numbers given as a fraction, a string or a boolean count as missing.
    expected.layout = 1;
    expected.traces[0] = {};
    expected.slotArr[0] = ChartKind::Empty;
    EXPECT_EQ(read(R"({"stimulus": {"points": 201.5, "avg": "2", "startMHz": true}, "calibration": {"apply": 0},
                       "display": {"layout": "x", "traces": [5], "slotArr": [null]}})",
                   before),
              expected);
}

TEST(SettingsDocument, WildValuesComeOutHarmless)
{
    const Settings wild = read(R"({
        "stimulus": {"startMHz": -1e308, "stopMHz": 1e308, "points": 2000000000, "mode": 3, "avg": 0, "kestelPower": 4,
            "kestelIfBandwidthHz": -1, "morvaPowerLf": -1, "morvaChannels": 5, "morvaIfAverage": 200,
            "sabrelPowerDbm": 1e308, "sabrelIfBandwidthHz": 0},
        "display": {"slotArr": [9, 2, 0, -1, 1], "layout": 9, "smithReadout": 8,
            "traces": [{"ch": 7, "fmt": 99, "chart": 4, "perDiv": 0},
                       {"ch": -2, "fmt": 3, "chart": -5, "perDiv": 1e308, "ref": -1e308, "refPos": 1e308},
                       {"refPos": -1e9}, {"refPos": 12.5}, {"refPos": 6.25}]},
        "markers": [{"hz": -1e308, "trace": -5, "tracking": 6}], "deltaRef": 8, "measure": {"mode": 9, "vf": 0},
        "files": {"tsFormat": 3}, "limit": {"trace": 8, "upper": [[1, 1e308]]}, "lang": "auto"})");

    // Fields not set below have to come out at their defaults. Many numbers are moved to the
    // nearest limit: 2000000000 points become 65535, and a velocity factor of 0 becomes 0.1. Some
    // choices are reset instead, such as format 99 of the first trace and chart kind 9, which
    // becomes Empty.
    Settings expected;
    expected.startMHz = 0;
    expected.stopMHz = 1e6;
    expected.points = 65535;
    expected.morvaPowerLf = 0;
    expected.morvaChannels = 2;
    expected.morvaIfAverage = 80;
    expected.slotArr[0] = ChartKind::Empty;
    expected.layout = 7;
    expected.traces[0].ch = SParam::S22;
    expected.traces[1].fmt = TraceFormat::Delay;
    // The huge step and reference are not clamped; the scale takes the defaults of the delay
    // format instead. Only the reference position is limited, here from 1e308 to 12.
    expected.traces[1].scale = defaultTraceScale(TraceFormat::Delay);
    expected.traces[1].scale.autoScale = true;
    expected.traces[1].scale.refPos = 12;
    expected.traces[2].scale.refPos = 0;
    expected.traces[3].scale.refPos = 12;
    expected.traces[4].scale.refPos = 6.25;
    expected.vf = 0.1;
    expected.limitUpper = {{1, 1e15}};
    // Compared as JSON text, so that a failure prints both documents and the differing field can
    // be found.
    EXPECT_EQ(QJsonDocument(settingsToJson(wild)).toJson().toStdString(),
              QJsonDocument(settingsToJson(expected)).toJson().toStdString());
}

TEST(ProfileStore, RoundTripsAndSharesThreeValues)
{
    Settings current = defaultSettings();
    current.points = 11;
    current.lang = "nl";
    current.prefix = "bench";
    current.autoSaveDir = "/data";
    // Language, file prefix and save folder are shared between the profiles. The point count is
    // not, so the 11 points must not appear here.
    Settings fresh = defaultSettings(Profile::Sabrel);
    fresh.lang = "nl";
    fresh.prefix = "bench";
    fresh.autoSaveDir = "/data";

    ProfileStore store;
    // The store has no entry for this profile yet, so the result is its defaults with the three
    // shared values filled in.
    EXPECT_EQ(profileSettings(store, Profile::Sabrel, current), fresh);
    store.set(Profile::Kestel, current);
    EXPECT_EQ(activeProfileSettings(store, current), current);
    store.reset(Profile::Sabrel, current);
    // The reset also makes the profile the active one, which is why its settings are found under
    // the active key.
    EXPECT_EQ(store.profiles.value(store.active), fresh);
    EXPECT_EQ(profileStoreFromJson(profileStoreToJson(store), {}), store);
}

TEST(ProfileStore, ReadsDamagedAndOlderDocuments)
{
    struct Case
    {
        const char* text;
        const char* expected; ///< the active profile, then each profile's points
    };
    // An "S" stands for a small settings document with 5 points. Empty text gives the built-in 201
    // points, unreadable text the fallback's 77, and a bare settings document becomes profile 1.
    // Entries with an unknown key or an unusable document are skipped; if none is left, profile 1
    // starts with its defaults. An active profile of 5 ends up as 2, and an active profile 1
    // without an entry gives way to 0.
    const Case cases[] = {
        {"", "1 1:201"},
        {"no json", "1 1:77"},
        {"S", "1 1:5"},
        {R"({"version": 2, "active": 5, "profiles": {"0": S, "2": S}})", "2 0:5 2:5"},
        {R"({"version": 3, "active": 1, "profiles": {"0": S, "2": S}})", "0 0:5 2:5"},
        {R"({"version": 2, "profiles": {"3": S, "-1": S, "x": S, "": S, "1": {"stimulus": {}}}})", "1 1:201"},
        {R"({"version": 2, "profiles": 5})", "1 1:77"},
        {R"({"version": 1, "profiles": {"0": S}})", "1 1:77"},
    };
    Settings fallback;
    // 77 differs from the 5 points of the inserted document and from the default 201, so the
    // summary shows where each profile's settings came from.
    fallback.points = 77;
    for (const Case& c : cases) {
        const ProfileStore store = profileStoreFromJson(
            QByteArray(c.text).replace("S", R"({"stimulus": {"points": 5}, "display": {}})"), fallback);
        QString summary = QString::number(profileIndex(store.active));
        for (const auto& [profile, settings] : store.profiles.asKeyValueRange())
            summary += QString(" %1:%2").arg(profileIndex(profile)).arg(settings.points);
        EXPECT_EQ(summary, c.expected) << c.text;
    }
}

} // namespace
