/*
 * Takes a calibration, made of a slot, a port extension and an optional twelve-term set, to JSON
 * and back, and compares the result exactly. Calibration bundles the three parts so that one
 * comparison covers all a read could have altered. completeDocument() gives a document the reader
 * accepts, and changed() breaks one value of it at a time for the refusals. The storable checks
 * are held to the reader: what they accept has to come back equal, and what they reject must not.
 * Profiles go through a laxer pair of functions, which also take a kit and correction without a
 * calibration.
 */
#include "core/files/calibration_document.h"
#include "core/files/json_text.h"
#include "tests/support/calibration_bench.h"
#include "tests/support/printers.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

// These must match the messages of the reader and of the storable checks word for word. The
// coefficient message also covers a non-finite kit value or port extension, as the storable cases
// below show.
constexpr auto kInvalidCoefficient = "Invalid complex coefficient in calibration slot.";
constexpr auto kInvalidTwelveTerm = "Invalid twelve-term calibration data.";
constexpr auto kInvalidCorrection = "Port extension out of range in calibration slot.";

struct Calibration
{
    CalibrationSlot slot;
    PortExtension correction;
    std::optional<TwelveTermCalibration> twelveTerm;

    QJsonObject toJson() const { return calibrationToJson(slot, correction, twelveTerm); }
    // Reads straight into the members, so a test sees whether a refused document left anything
    // behind by comparing with a copy made before.
    bool read(const QJsonObject& json, QString* error = nullptr)
    {
        return calibrationFromJson(json, &slot, &correction, error, &twelveTerm);
    }
    bool operator==(const Calibration&) const = default;
};

// Has to give an equal value on each call: the profile test compares its untouched target with a
// fresh one.
Calibration measuredCalibration()
{
    const CalibrationBench bench;
    return {bench.slot(), {.s11Delay = 1.5e-9, .s22LossDb = 0.3}, solveTwoPortSolt(bench.soltInput())};
}

// Text that is not valid JSON, or whose top level is not an object, gives an empty object here, so
// a slip in a literal shows up as missing keys and not as a parse error.
QJsonObject parse(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).object();
}

/// Every key of the format, each with a value of its own. Files like this one are on users' disks.
QJsonObject completeDocument()
{
    // LOSS is no JSON value and has to be replaced before parsing. The loss is all that tells the
    // short, load and thru standards apart, so a reader that mixed them up would be caught.
    const QByteArray ideal = R"({"c0":0, "c1":0, "c2":0, "c3":0, "l0":0, "l1":0, "l2":0, "l3":0, "r":50, "lPh":0,
        "cParallel":0, "cFirst":true, "delayPs":0, "loss":LOSS})";
    const auto lossy = [&](const char* loss) { return QByteArray(ideal).replace("LOSS", loss); };
    // Complex lists are flat, real part then imaginary part: [1,-1] is the single value 1-i. The
    // empty thru11 shows that a list without values still has its key. The delays are a few 1e-4 s
    // because the reader refuses more than 1 ms either way.
    return parse(R"({"version":1, "name":"40 m", "enhanced":true, "freqs":[7e6],
        "kit":{"name":"Mine", "short":)" +
                 lossy("1") + R"(, "load":)" + lossy("2") + R"(, "thru":)" + lossy("3") + R"(,
            "open":{"c0":1, "c1":2, "c2":3, "c3":4, "l0":5, "l1":6, "l2":7, "l3":8, "r":9, "lPh":10, "cParallel":11,
                    "cFirst":false, "delayPs":12, "loss":13}},
        "open":[1,-1], "short":[2,0], "load":[3,0], "isolation":[4,0], "thru":[5,0], "thru11":[],
        "stdOpen":[7,0], "stdShort":[8,0], "stdLoad":[9,0], "stdThru":[10,0],
        "correction":{"s11Delay":1e-4, "s21Delay":2e-4, "s21OffsetDb":3, "s11DcLossDb":4, "s11LossDb":5,
                      "s11LossFreq":6, "s22Delay":7e-4, "s22DcLossDb":8, "s22LossDb":9, "s22LossFreq":10},
        "twelveTerm":{"freqs":[7e6],
            "forward":{"directivity":[1,0], "sourceMatch":[2,0], "reflectionTracking":[3,0], "loadMatch":[4,0],
                       "transmissionTracking":[5,0], "isolation":[6,0]},
            "reverse":{"directivity":[7,0], "sourceMatch":[8,0], "reflectionTracking":[9,0], "loadMatch":[10,0],
                       "transmissionTracking":[11,0], "isolation":[12,0]}}})");
}

/// The object with the value at a path of keys replaced, or removed if `value` is undefined.
QJsonObject changed(QJsonObject object, const QStringList& path, const QJsonValue& value)
{
    // Works on copies from the inside out: for twelveTerm/freqs it changes freqs in a copy of the
    // inner object, then puts that copy back under twelveTerm. Inserting an undefined value makes
    // Qt drop the key. The path needs at least one key.
    object.insert(path[0], path.size() == 1 ? value : changed(object.value(path[0]).toObject(), path.mid(1), value));
    return object;
}

TEST(CalibrationDocument, EveryKeyHoldsItsField)
{
    const CalKit kit{"Mine", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, false, 12, 13}, {.loss = 1}, {.loss = 2}, {.loss = 3}};
    const auto one = [](Complex value) { return QList<Complex>{value}; };
    // Filled by position, so the numbers follow the order in which the fields are declared. The
    // twelve-term set repeats the slot's frequency, since the reader refuses a set on any other
    // grid.
    const Calibration expected{
        {"40 m", {7e6}, kit, true, one({1, -1}), one(2), one(3), one(4), one(5), {}, one(7), one(8), one(9), one(10)},
        {1e-4, 2e-4, 3, 4, 5, 6, 7e-4, 8, 9, 10},
        TwelveTermCalibration{{one(1), one(2), one(3), one(4), one(5), one(6)},
                              {one(7), one(8), one(9), one(10), one(11), one(12)},
                              {7e6}}};

    // Writing and reading are each compared with the literal document. A round trip alone would
    // not notice two keys swapped in both directions, which would misread files already saved.
    EXPECT_EQ(QJsonDocument(expected.toJson()).toJson(), QJsonDocument(completeDocument()).toJson());
    Calibration read;
    EXPECT_TRUE(read.read(completeDocument()));
    EXPECT_EQ(read, expected);
}

TEST(CalibrationDocument, SurvivesItsTextBitForBit)
{
    const Calibration original = measuredCalibration();
    EXPECT_TRUE(checkCalibrationStorable(original.slot, original.correction, original.twelveTerm));
    // The comparison has no tolerance, so the text must carry enough digits to give back the same
    // doubles, and Qt's own parser has to understand both layouts.
    for (const auto format : {QJsonDocument::Compact, QJsonDocument::Indented}) {
        Calibration read;
        EXPECT_TRUE(read.read(parse(jsonText(original.toJson(), format))));
        EXPECT_EQ(read, original);
    }
}

TEST(CalibrationDocument, ACorrectionAtTheEndsOfTheEnteredRangesReadsBack)
{
    // The port extension boxes take delays of ±1 ms, losses and offsets of ±100 dB and frequencies from 0 up.
    const PortExtension ends[] = {
        {1e-3, -1e-3, 100, -100, 100, 0, -1e-3, 100, -100, 1e12},
        {-1e-3, 1e-3, -100, 100, -100, 1e12, 1e-3, -100, 100, 0},
    };
    // The second entry has each field at the opposite end from the first, so both limits of all
    // ten fields are tried. The limits themselves are allowed; the refusals below step just past
    // them, as with -1.000001e-3 s.
    for (const PortExtension& correction : ends) {
        Calibration original = measuredCalibration();
        original.correction = correction;
        EXPECT_TRUE(checkCalibrationStorable(original.slot, original.correction, original.twelveTerm));
        Calibration read;
        EXPECT_TRUE(read.read(parse(jsonText(original.toJson(), QJsonDocument::Compact))));
        EXPECT_EQ(read, original);
    }
}

TEST(CalibrationDocument, ABareDocumentReplacesEverythingWithDefaults)
{
    // Starts full, so that anything the document does not mention would show if it were left
    // standing. The error text starts stale to show that a successful read clears it.
    Calibration target = measuredCalibration();
    QString error = "stale";
    // Neither the higher version number nor the mistyped resistance is a reason to refuse: the
    // resistance falls back to its default.
    EXPECT_TRUE(target.read(parse(R"({"version":2, "freqs":[1], "kit":{"load":{"r":"x"}}})"), &error));
    Calibration expected;
    expected.slot.freqs = {1};
    EXPECT_EQ(target, expected);
    EXPECT_EQ(error, "");
    // A missing set is written as no key at all. A null in its place would be refused on reading.
    EXPECT_FALSE(expected.toJson().contains("twelveTerm"));
}

TEST(CalibrationDocument, ARefusedDocumentChangesNothing)
{
    const QJsonValue removed = QJsonValue::Undefined;
    // Each case spoils one value of an otherwise good document, named by its keys with slashes
    // between. The documents stay in memory, so the infinity reaches the reader; as text it would
    // have become null.
    const struct
    {
        QString path;
        QJsonValue value;
        QString error;
    } cases[] = {
        {"freqs", removed, "Not a calibration slot file."},
        {"kit", "Ideal", "Not a calibration slot file."},
        {"open", QJsonValue::Null, kInvalidCoefficient},
        {"stdThru", QJsonArray{1, 2, 3}, kInvalidCoefficient},
        {"load", QJsonArray{1, "2"}, kInvalidCoefficient},
        {"load", QJsonArray{qInf(), 2}, kInvalidCoefficient},
        {"freqs", QJsonArray(), "Calibration has no frequency points."},
        {"freqs", QJsonArray{"7e6"}, "Calibration frequencies must be finite, positive, and increasing."},
        {"stdLoad", removed, "Electronic calibration requires Open, Short, and Load standards."},
        {"correction/s11Delay", 1e308, kInvalidCorrection},
        {"correction/s22Delay", -1.000001e-3, kInvalidCorrection},
        {"correction/s11DcLossDb", 1e308, kInvalidCorrection},
        {"correction/s22LossDb", -100.000001, kInvalidCorrection},
        {"correction/s21OffsetDb", 101, kInvalidCorrection},
        {"correction/s11LossFreq", -1, kInvalidCorrection},
        {"correction/s22LossFreq", -1e-300, kInvalidCorrection},
        {"correction/s11LossFreq", 1.000001e12, kInvalidCorrection},
        {"correction/s22LossFreq", 1e308, kInvalidCorrection},
        {"twelveTerm", QJsonValue::Null, kInvalidTwelveTerm},
        {"twelveTerm/freqs", QJsonArray{7e6 + 0.001}, kInvalidTwelveTerm},
        {"twelveTerm/forward/isolation", removed, kInvalidTwelveTerm},
        {"twelveTerm/forward/loadMatch", QJsonArray{QJsonValue::Null, 0}, kInvalidTwelveTerm},
        {"twelveTerm/reverse/transmissionTracking", QJsonArray{0, 0}, kInvalidTwelveTerm},
    };
    const Calibration before = measuredCalibration();
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        const QJsonObject document = changed(completeDocument(), c.path.split('/'), c.value);
        Calibration target = before;
        QString error;
        EXPECT_FALSE(target.read(document, &error));
        EXPECT_EQ(error, c.error);
        // Has to come after the comparison with the old state: in the twelve-term cases this call
        // succeeds and overwrites the target.
        EXPECT_EQ(target, before);
        // A caller that wants no twelve-term set is not troubled by a bad one.
        EXPECT_EQ(calibrationFromJson(document, &target.slot, &target.correction), c.error == kInvalidTwelveTerm);
    }

    QString error;
    // Even a good document is refused when there is nowhere to put the slot and the correction.
    EXPECT_FALSE(calibrationFromJson(completeDocument(), nullptr, nullptr, &error));
    EXPECT_EQ(error, "Missing calibration output target.");
}

TEST(CalibrationDocument, WhatWouldNotComeBackIsNotStorable)
{
    // The faults use index 2 and reach into the twelve-term set, so the measured calibration needs
    // at least three points and a solved set.
    const std::pair<std::function<void(Calibration&)>, QString> cases[] = {
        {[](auto& c) {
             c.slot.thru11[2] = {0, qQNaN()};
         },
         kInvalidCoefficient},
        {[](auto& c) { c.twelveTerm->reverse.isolation[2] = qInf(); }, kInvalidCoefficient},
        {[](auto& c) { c.slot.kit.load.r = qInf(); }, kInvalidCoefficient},
        {[](auto& c) { c.correction.s22Delay = qQNaN(); }, kInvalidCoefficient},
        {[](auto& c) { c.correction.s21Delay = 2e-3; }, kInvalidCorrection},
        {[](auto& c) { c.correction.s11LossFreq = -1; }, kInvalidCorrection},
        {[](auto& c) { c.correction.s22LossFreq = 2e12; }, kInvalidCorrection},
        {[](auto& c) { c.slot = {}; }, "Calibration has no frequency points."},
        {[](auto& c) { c.twelveTerm->freqs[2] += 1; }, kInvalidTwelveTerm},
    };
    for (const auto& [fault, message] : cases) {
        Calibration cal = measuredCalibration();
        fault(cal);
        QString error;
        EXPECT_FALSE(checkCalibrationStorable(cal.slot, cal.correction, cal.twelveTerm, &error));
        EXPECT_EQ(error, message);

        Calibration read;
        // Keeps the check from being too strict: each rejected calibration must really be lost,
        // either because its document is refused or because it reads back different. The
        // comparison runs only if the read succeeded.
        EXPECT_FALSE(read.read(parse(jsonText(cal.toJson(), QJsonDocument::Compact))) && read == cal);
    }
}

TEST(CalibrationDocument, AProfileWithoutACalibrationKeepsItsKitAndCorrection)
{
    Calibration kept;
    kept.slot.kit = measuredCalibration().slot.kit;
    kept.slot.kit.name = "Bench kit";
    kept.correction = {.s11Delay = 2e-9, .s22LossDb = 0.4, .s22LossFreq = 1e9};
    ASSERT_TRUE(checkProfileCalibrationStorable(kept.slot, kept.correction, kept.twelveTerm));
    EXPECT_FALSE(checkCalibrationStorable(kept.slot, kept.correction, kept.twelveTerm)) << "no calibration to recall";

    const QJsonObject document = parse(jsonText(kept.toJson(), QJsonDocument::Compact));
    // Begins with a full calibration, so equality with the kept one proves that the old standards
    // and twelve-term set were cleared.
    Calibration read = measuredCalibration();
    ASSERT_TRUE(profileCalibrationFromJson(document, &read.slot, &read.correction, nullptr, &read.twelveTerm));
    EXPECT_EQ(read, kept);
    EXPECT_FALSE(read.read(document)) << "an import or a recall finds no calibration in it";

    // Such a document is held to the same ranges, and one with a standard is an ordinary, broken calibration.
    const std::pair<QJsonObject, QString> refused[] = {
        {changed(document, {"correction", "s11DcLossDb"}, 1e308), kInvalidCorrection},
        {changed(document, {"open"}, QJsonArray{1, 0}), "Calibration has no frequency points."},
    };
    for (const auto& [wrong, message] : refused) {
        QString error;
        Calibration untouched = measuredCalibration();
        EXPECT_FALSE(
            profileCalibrationFromJson(wrong, &untouched.slot, &untouched.correction, &error, &untouched.twelveTerm));
        EXPECT_EQ(error, message);
        EXPECT_EQ(untouched, measuredCalibration());
    }
    // Only the need for a calibration is dropped for profiles. A delay of 2 ms is still past the
    // limit of 1 ms.
    kept.correction.s21Delay = 2e-3;
    EXPECT_FALSE(checkProfileCalibrationStorable(kept.slot, kept.correction, kept.twelveTerm));
}

TEST(JsonText, IsLaidOutAsQtDoesAndKeepsExtremeNumbers)
{
    const QJsonObject object{{"a \"b\"\n", "Ω\\\t"},
                             {"empty", QJsonArray{QJsonArray(), QJsonObject()}},
                             {"mixed", QJsonArray{1, -0.25, 6e9, true, QJsonValue::Null, qQNaN(), completeDocument()}}};
    for (const auto format : {QJsonDocument::Compact, QJsonDocument::Indented})
        EXPECT_EQ(QString(jsonText(object, format)), QString(QJsonDocument(object).toJson(format)));

    // Compared by value after parsing, not with Qt's text. The numbers are the lowest double, the
    // smallest normal one, 2 to the power 53, an integer too large for 64 signed bits, and a
    // fraction that binary cannot hold exactly.
    const QJsonObject extremes{{"n", QJsonArray{-1.7976931348623157e308, 2.2250738585072014e-308, 0x1p53, 1e19, 0.1}}};
    EXPECT_EQ(parse(jsonText(extremes, QJsonDocument::Compact)), extremes);
}

} // namespace
