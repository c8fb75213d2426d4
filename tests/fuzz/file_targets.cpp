// The files that a user opens or that the program keeps. What was accepted must survive being saved and read again.

#include "core/calibration/correction.h"
#include "core/files/calibration_document.h"
#include "core/files/calkit_file.h"
#include "core/files/json_text.h"
#include "core/files/touchstone.h"
#include "core/settings/settings_document.h"
#include "core/settings/slots_file.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/support/calibration_bench.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// Sets the frequencies alone, from 10 MHz to 3 GHz; few points keep the seeds and each run small.
CalibrationBench smallBench(int points)
{
    return {.freqs = linearGrid(10e6, 3e9, points)};
}

// Text that is not a JSON object, the empty input included, becomes an empty object. Refusing it
// is then up to the reader under test.
QJsonObject objectIn(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).object();
}

QByteArray textOf(const QJsonObject& object)
{
    return jsonText(object, QJsonDocument::Compact);
}

bool runTouchstone(const QByteArray& input)
{
    Sweep sweep;
    QString error;
    bool twoPort = false;
    if (!readTouchstone(QString::fromUtf8(input), &sweep, &error, &twoPort)) {
        require(sweep.isEmpty() && !error.isEmpty(), "a refusal has a reason and no points");
        return false;
    }
    // Equal neighbouring frequencies pass, since is_sorted only objects to a fall.
    require(!sweep.isEmpty() && std::ranges::is_sorted(sweep, {}, &SweepPoint::freq), "frequencies are in order");
    analyse(sweep);

    Sweep again;
    // `twoPort` goes from the reader to the writer, so the file is saved with the port count it
    // was read with. Only the number of points is compared, not their values.
    require(readTouchstone(writeS2p(sweep, TouchstoneFormat::RI, {}, twoPort), &again) && again.size() == sweep.size(),
            "a saved sweep can be read again");
    return true;
}

QByteArrayList touchstoneSeeds()
{
    const Sweep sweep = smallBench(5).truth(networks::asymmetric());
    return {writeS1p(sweep, TouchstoneFormat::DB, {"comment"}).toUtf8(),
            writeS2p(sweep, TouchstoneFormat::RI, {}, true).toUtf8(),
            writeS2p(sweep, TouchstoneFormat::MA, {}, false).toUtf8()};
}

bool runKit(const QByteArray& input)
{
    CalKit kit;
    CalKit male;
    CalKit female;
    QString error;
    if (!readCalkit(QString::fromUtf8(input), &kit, &male, &female, nullptr, &error)) {
        // Only `kit` is compared with a fresh one; the promise does not cover `male` and `female`.
        require(!error.isEmpty() && kit == CalKit(), "a refusal has a reason and writes no kit");
        return false;
    }
    // Built once per process and then copied for each kit, which spares every run the cost of the
    // bench.
    static const CalibrationSlot measured = smallBench(2).slot();
    // `male` and `female` are checked even when the file leaves them untouched; they are then
    // default kits, which must be storable as well.
    for (const CalKit& read : {kit, male, female}) {
        CalibrationSlot slot = measured;
        slot.kit = read;
        computeOnePortCalibration(slot);
        require(checkCalibrationStorable(slot, {}, std::nullopt), "a calibration with this kit can be stored");
    }
    return true;
}

QByteArrayList kitSeeds()
{
    return {calkitToJson(lossyKit()).toUtf8()};
}

bool runCalibration(const QByteArray& input)
{
    CalibrationSlot slot;
    PortExtension extension;
    std::optional<TwelveTermCalibration> terms;
    QString error;
    if (!calibrationFromJson(objectIn(input), &slot, &extension, &error, &terms)) {
        // The refusal must leave the slot and the terms as they were constructed. `extension` is
        // not compared.
        require(!error.isEmpty() && slot == CalibrationSlot() && !terms, "a refusal has a reason and changes nothing");
        return false;
    }
    static const Sweep raw = smallBench(5).measure(networks::asymmetric());
    // Twelve terms, when the file has them, take precedence, and the one-port correction with its
    // port extension is then not run.
    analyse(terms ? applyTwelveTermCalibration(*terms, raw)
                  : applyOnePortCalibration(raw, computeOnePortCalibration(slot), extension));

    CalibrationSlot slotAgain;
    PortExtension extensionAgain;
    std::optional<TwelveTermCalibration> termsAgain;
    // The round trip goes through text and not just through the JSON object, so numbers must also
    // survive being printed and parsed. The comparison below is exact.
    const QByteArray saved = textOf(calibrationToJson(slot, extension, terms));
    require(checkCalibrationStorable(slot, extension, terms) &&
                calibrationFromJson(objectIn(saved), &slotAgain, &extensionAgain, nullptr, &termsAgain),
            "a saved calibration can be read again");
    require(slotAgain == slot && extensionAgain == extension && termsAgain == terms, "saving changes nothing");
    return true;
}

QByteArrayList calibrationSeeds()
{
    const CalibrationBench bench = smallBench(2);
    // The first seed carries a port extension and no twelve terms, the second the reverse, so each
    // branch of the correction in runCalibration has a seed.
    return {textOf(calibrationToJson(bench.slot(), {.s11Delay = 1e-9}, std::nullopt)),
            textOf(calibrationToJson(bench.slot(), {}, solveTwoPortSolt(bench.soltInput())))};
}

bool runSettings(const QByteArray& input)
{
    Settings settings = defaultSettings();
    if (!settingsFromJson(objectIn(input), &settings)) {
        // Reading starts from the defaults, so a reader that had stored some fields before
        // refusing would be noticed here.
        require(settings == defaultSettings(), "a refusal changes nothing");
        return false;
    }
    // Starts from a plain Settings and not from a copy of `settings`, so a field that the writer
    // forgot is not masked by a value already in place.
    Settings again;
    require(settingsFromJson(objectIn(textOf(settingsToJson(settings))), &again) && again == settings,
            "saving changes nothing");

    // Runs after the round trip, because it may alter `settings`, which was compared with `again`
    // above. The traces checked next are thus the migrated ones.
    migrateTraceDefaults(&settings, Profile::Sabrel);
    for (const Trace& trace : tracesFromSettings(settings.traces))
        require(trace.color.isValid() && trace.chart < kChartSlotCount && trace.perDiv > 0, "a trace can be drawn");
    testLimits({-3.0, 0.0}, {1e6, 1e9}, settings.limitUpper, settings.limitLower);
    return true;
}

QByteArrayList settingsSeeds()
{
    Settings settings = defaultSettings(Profile::Sabrel);
    settings.limitUpper = {{1e6, -10.0}, {2e9, -20.0}};
    return {textOf(settingsToJson(settings))};
}

void checkSavedAgain(const SlotsFile& file)
{
    SlotsFileError error;
    const std::optional<SlotsFile> again = parseSlotsFile(slotsFileText(file), &error);
    require(again && again->profiles == file.profiles, "saving keeps every slot");
    for (const SlotTexts& profile : file.profiles) {
        // The document is dropped: slotDocument only has to cope with whatever text the parser let
        // into a slot.
        for (const QByteArray& slot : profile)
            slotDocument(slot);
    }
}

bool runSlots(const QByteArray& input)
{
    // Runs whether or not the input is a single-slot file, and has no say in the result:
    // acceptance depends on parseSlotsFile below.
    checkSavedAgain({.profiles = {parseSingleSlotFile(input)}});

    SlotsFileError error;
    const std::optional<SlotsFile> file = parseSlotsFile(input, &error);
    require(file || !error.text.isEmpty(), "a refusal has a reason");
    if (file)
        checkSavedAgain(*file);
    return file.has_value();
}

QByteArrayList slotsSeeds()
{
    // The file's parser only looks for the key "freqs" in a calibration.
    const QByteArray calibration = R"({"name":"a \"b\"","freqs":[1e6,2e6],"kit":{}})";
    SlotsFile file;
    // Quotes inside the calibration's name and a slot name outside ASCII put the escaping and the
    // encoding to work from the first run.
    file.of(Profile::Kestel) = {{"2 m", calibration}, {"Ω", calibration}};
    file.of(Profile::Sabrel) = {{"Bench", calibration}};
    return {slotsFileText(file), R"({"legacy":)" + calibration + '}'};
}

} // namespace

// The last field marks the JSON formats, for which the fuzzer tries mutateJson on even seeds.
// Touchstone is not JSON and is mutated byte by byte only.
std::vector<FuzzTarget> fileTargets()
{
    return {{"touchstone", runTouchstone, touchstoneSeeds},
            {"kit", runKit, kitSeeds, true},
            {"calibration", runCalibration, calibrationSeeds, true},
            {"settings", runSettings, settingsSeeds, true},
            {"slots", runSlots, slotsSeeds, true}};
}
