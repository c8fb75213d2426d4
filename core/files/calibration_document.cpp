/*
 * Turns a calibration, made up of a slot, a port extension and an optional twelve-term set, into a
 * JSON object and back. Constant tables pair keys with members, and generic helpers walk them to
 * write, read or check a record. Reading builds local records, validates them and assigns the
 * targets last; writing validates nothing, so the check functions have to run before it. The two
 * profile functions first ask whether there is calibration data at all: if not, they handle just
 * the kit and the correction, otherwise they pass everything on to the general functions.
 */
#include "core/files/calibration_document.h"

#include "core/base/error_text.h"
#include "core/base/units.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kDocumentVersion = 1;
// Reported for a kit or correction number that is not finite as well, not just for the complex
// lists.
constexpr auto kInvalidCoefficient = "Invalid complex coefficient in calibration slot.";
constexpr auto kInvalidTwelveTerm = "Invalid twelve-term calibration data.";
constexpr auto kInvalidCorrection = "Port extension out of range in calibration slot.";

/// A key of the document and the member that it holds. Writer, reader and checks all walk the same tables.
template <typename Record, typename Value>
struct Field
{
    const char* key;
    Value Record::*member;
};

// `cFirst` is a bool and does not fit this table, so the two functions for a kit standard carry it
// by hand.
constexpr Field<CalStandard, double> kStandardNumbers[] = {
    {"c0", &CalStandard::c0},
    {"c1", &CalStandard::c1},
    {"c2", &CalStandard::c2},
    {"c3", &CalStandard::c3},
    {"l0", &CalStandard::l0},
    {"l1", &CalStandard::l1},
    {"l2", &CalStandard::l2},
    {"l3", &CalStandard::l3},
    {"r", &CalStandard::r},
    {"lPh", &CalStandard::lPh},
    {"cParallel", &CalStandard::cParallel},
    {"delayPs", &CalStandard::delayPs},
    {"loss", &CalStandard::loss},
};

constexpr Field<CalKit, CalStandard> kKitStandards[] = {
    {"open", &CalKit::open},
    {"short", &CalKit::shortStd},
    {"load", &CalKit::load},
    {"thru", &CalKit::thru},
};

// These keys sit at the top level of the document, beside "name", "freqs" and "kit", so a new one
// must not collide with those.
constexpr Field<CalibrationSlot, QList<Complex>> kSlotLists[] = {
    {"open", &CalibrationSlot::open},       {"short", &CalibrationSlot::shortStd},
    {"load", &CalibrationSlot::load},       {"isolation", &CalibrationSlot::isolation},
    {"thru", &CalibrationSlot::thru},       {"thru11", &CalibrationSlot::thru11},
    {"stdOpen", &CalibrationSlot::stdOpen}, {"stdShort", &CalibrationSlot::stdShort},
    {"stdLoad", &CalibrationSlot::stdLoad}, {"stdThru", &CalibrationSlot::stdThru},
};

constexpr Field<PortExtension, double> kCorrectionNumbers[] = {
    {"s11Delay", &PortExtension::s11Delay},       {"s21Delay", &PortExtension::s21Delay},
    {"s21OffsetDb", &PortExtension::s21OffsetDb}, {"s11DcLossDb", &PortExtension::s11DcLossDb},
    {"s11LossDb", &PortExtension::s11LossDb},     {"s11LossFreq", &PortExtension::s11LossFreq},
    {"s22Delay", &PortExtension::s22Delay},       {"s22DcLossDb", &PortExtension::s22DcLossDb},
    {"s22LossDb", &PortExtension::s22LossDb},     {"s22LossFreq", &PortExtension::s22LossFreq},
};

// One table serves both the forward and the reverse half of a set: six lists each, twelve
// together.
constexpr Field<ErrorTerms, QList<Complex>> kTermLists[] = {
    {"directivity", &ErrorTerms::directivity},
    {"sourceMatch", &ErrorTerms::sourceMatch},
    {"reflectionTracking", &ErrorTerms::reflectionTracking},
    {"loadMatch", &ErrorTerms::loadMatch},
    {"transmissionTracking", &ErrorTerms::transmissionTracking},
    {"isolation", &ErrorTerms::isolation},
};

// Writing

QJsonArray frequenciesToJson(const QList<double>& freqs)
{
    QJsonArray array;
    for (const double f : freqs)
        array.append(f);
    return array;
}

/// [re0, im0, re1, im1, …]
QJsonArray complexListToJson(const QList<Complex>& values)
{
    QJsonArray array;
    for (const Complex value : values) {
        array.append(value.real());
        array.append(value.imag());
    }
    return array;
}

QJsonObject numbersToJson(const auto& record, const auto& fields)
{
    QJsonObject object;
    for (const auto& [key, member] : fields)
        object[key] = record.*member;
    return object;
}

// An empty list is written as an empty array, not left out; the reader takes both alike.
QJsonObject listsToJson(const auto& record, const auto& fields)
{
    QJsonObject object;
    for (const auto& [key, member] : fields)
        object[key] = complexListToJson(record.*member);
    return object;
}

QJsonObject kitStandardToJson(const CalStandard& standard)
{
    QJsonObject object = numbersToJson(standard, kStandardNumbers);
    object["cFirst"] = standard.cFirst;
    return object;
}

QJsonObject kitToJson(const CalKit& kit)
{
    QJsonObject object{{"name", kit.name}};
    for (const auto& [key, member] : kKitStandards)
        object[key] = kitStandardToJson(kit.*member);
    return object;
}

// Reading

QList<double> frequenciesFromJson(const QJsonArray& array)
{
    QList<double> freqs;
    freqs.reserve(array.size());
    // An entry that is no number becomes 0 instead of being dropped, so the list keeps its length.
    for (const auto& value : array)
        freqs.append(value.toDouble());
    return freqs;
}

/// A missing key is an empty list; anything else but an array of pairs of finite numbers is invalid.
std::optional<QList<Complex>> complexListFromJson(const QJsonValue& value)
{
    const QJsonArray array = value.toArray();
    // `toArray` gives an empty array for a value of any other type, so the size alone could not
    // tell a missing key from a string or a null. An odd count, such as [1, 2, 3], leaves a real
    // part without its imaginary part.
    if (!(value.isArray() || value.isUndefined()) || array.size() % 2 != 0)
        return std::nullopt;

    QList<Complex> values;
    values.reserve(array.size() / 2);
    // The NaN default marks an entry that is no number, so that the check below refuses the list:
    // [1, "x"] becomes (1, NaN). With the usual default it would pass as (1, 0).
    for (qsizetype i = 0; i < array.size(); i += 2)
        values.emplace_back(array.at(i).toDouble(qQNaN()), array.at(i + 1).toDouble(qQNaN()));
    if (!allFinite(values))
        return std::nullopt;
    return values;
}

/// What is missing or no number keeps the value that `record` has.
void readNumbers(const QJsonObject& object, const auto& fields, auto& record)
{
    // An empty object changes nothing, so a freshly constructed record comes out with its
    // defaults.
    for (const auto& [key, member] : fields)
        record.*member = object[key].toDouble(record.*member);
}

// Stops at the first invalid list, when the ones before it are already replaced. Callers therefore
// read into a local record and drop it on false. Unlike in `readNumbers`, a missing key does not
// keep the old value but empties the list.
bool readLists(const QJsonObject& object, const auto& fields, auto& record)
{
    for (const auto& [key, member] : fields) {
        const std::optional<QList<Complex>> values = complexListFromJson(object[key]);
        if (!values)
            return false;
        record.*member = *values;
    }
    return true;
}

CalStandard kitStandardFromJson(const QJsonObject& object)
{
    CalStandard standard;
    readNumbers(object, kStandardNumbers, standard);
    standard.cFirst = object["cFirst"].toBool(standard.cFirst);
    return standard;
}

// Cannot fail: a standard that is missing or no object is read from an empty object and comes out
// as a default `CalStandard`.
CalKit kitFromJson(const QJsonObject& object)
{
    CalKit kit;
    kit.name = object["name"].toString();
    for (const auto& [key, member] : kKitStandards)
        kit.*member = kitStandardFromJson(object[key].toObject());
    return kit;
}

// Checks the form of the lists, not their lengths. A missing "forward" or "reverse" gives six
// empty lists, which `isUsableOnGrid` then refuses on any grid that has points.
std::optional<TwelveTermCalibration> twelveTermFromJson(const QJsonObject& object)
{
    TwelveTermCalibration cal;
    cal.freqs = frequenciesFromJson(object["freqs"].toArray());
    if (!readLists(object["forward"].toObject(), kTermLists, cal.forward) ||
        !readLists(object["reverse"].toObject(), kTermLists, cal.reverse))
        return std::nullopt;
    return cal;
}

// Checking

bool numbersAreFinite(const auto& record, const auto& fields)
{
    return std::ranges::all_of(fields, [&](const auto& field) { return std::isfinite(record.*field.member); });
}

bool listsAreFinite(const auto& record, const auto& fields)
{
    return std::ranges::all_of(fields, [&](const auto& field) { return allFinite(record.*field.member); });
}

bool kitIsFinite(const CalKit& kit)
{
    return std::ranges::all_of(
        kKitStandards, [&](const auto& field) { return numbersAreFinite(kit.*field.member, kStandardNumbers); });
}

// The set must have been made on exactly the slot's grid: the frequencies are compared one by one,
// in order and without tolerance. With 201 frequencies each of the twelve lists needs 201 values.
// A transmission tracking of 0 is refused because twelve-term correction divides by it.
bool isUsableOnGrid(const TwelveTermCalibration& cal, const QList<double>& freqs)
{
    const auto isUsable = [&](const ErrorTerms& terms) {
        const auto isComplete = [&](const auto& field) { return (terms.*field.member).size() == freqs.size(); };
        return std::ranges::all_of(kTermLists, isComplete) && !terms.transmissionTracking.contains(Complex());
    };
    return cal.freqs == freqs && isUsable(cal.forward) && isUsable(cal.reverse);
}

// Name, `enhanced` and kit do not count as calibration data. A slot with frequencies but no lists
// does, and so has to pass the full checks.
bool holdsNoCalibration(const CalibrationSlot& slot, const std::optional<TwelveTermCalibration>& twelveTerm)
{
    return slot.freqs.isEmpty() && !twelveTerm &&
           std::ranges::all_of(kSlotLists, [&](const auto& field) { return (slot.*field.member).isEmpty(); });
}

// The same question for a document. "freqs" has to be present as an array, while a list of a
// standard may be missing or empty. A value of another type, such as a string under "open", gives
// false, which leaves it to `calibrationFromJson` to refuse. A "twelveTerm" key counts whatever it
// holds, even null.
bool holdsNoCalibration(const QJsonObject& document)
{
    const auto isEmptyList = [&](const char* key) {
        const QJsonValue value = document[key];
        return value.isUndefined() || (value.isArray() && value.toArray().isEmpty());
    };
    return document["freqs"].isArray() && isEmptyList("freqs") && !document.contains("twelveTerm") &&
           std::ranges::all_of(kSlotLists, [&](const auto& field) { return isEmptyList(field.key); });
}

// Tests for finite numbers first, so a NaN is reported as an invalid coefficient and not as a
// range error.
bool checkCorrection(const PortExtension& correction, QString* error)
{
    if (!numbersAreFinite(correction, kCorrectionNumbers))
        return fail(error, kInvalidCoefficient);
    return correction.isWithinLimits() || fail(error, kInvalidCorrection);
}

} // namespace

// Applies the reader's conditions, so keep the two in step: a rule added to `calibrationFromJson`
// alone would let a document be saved that is refused later. The first failed test decides the
// message.
bool checkCalibrationStorable(const CalibrationSlot& slot, const PortExtension& correction,
                              const std::optional<TwelveTermCalibration>& twelveTerm, QString* error)
{
    // An absent set passes; the short circuit also keeps the empty optional from being
    // dereferenced.
    const bool termsAreFinite = !twelveTerm || (listsAreFinite(twelveTerm->forward, kTermLists) &&
                                                listsAreFinite(twelveTerm->reverse, kTermLists));
    if (!termsAreFinite || !listsAreFinite(slot, kSlotLists) || !kitIsFinite(slot.kit) ||
        !numbersAreFinite(correction, kCorrectionNumbers))
        return fail(error, kInvalidCoefficient);
    if (!slot.validate(error))
        return false;
    if (!correction.isWithinLimits())
        return fail(error, kInvalidCorrection);
    if (twelveTerm && !isUsableOnGrid(*twelveTerm, slot.freqs))
        return fail(error, kInvalidTwelveTerm);
    return true;
}

QJsonObject calibrationToJson(const CalibrationSlot& slot, const PortExtension& correction,
                              const std::optional<TwelveTermCalibration>& twelveTerm)
{
    // The slot's lists form the base object, and the other keys are added to it.
    QJsonObject document = listsToJson(slot, kSlotLists);
    document["version"] = kDocumentVersion;
    document["name"] = slot.name;
    document["enhanced"] = slot.enhanced;
    document["freqs"] = frequenciesToJson(slot.freqs);
    document["kit"] = kitToJson(slot.kit);
    document["correction"] = numbersToJson(correction, kCorrectionNumbers);
    // The key is left out when there is no set, since its mere presence makes the reader expect a
    // usable one.
    if (twelveTerm) {
        document["twelveTerm"] = QJsonObject{{"freqs", frequenciesToJson(twelveTerm->freqs)},
                                             {"forward", listsToJson(twelveTerm->forward, kTermLists)},
                                             {"reverse", listsToJson(twelveTerm->reverse, kTermLists)}};
    }
    return document;
}

bool calibrationFromJson(const QJsonObject& document, CalibrationSlot* slot, PortExtension* correction, QString* error,
                         std::optional<TwelveTermCalibration>* twelveTerm)
{
    if (!slot || !correction)
        return fail(error, "Missing calibration output target.");
    // Only these two are required. Without "name", "enhanced" or "correction" the defaults apply,
    // and missing lists are read as empty and left to `validate`.
    if (!document["freqs"].isArray() || !document["kit"].isObject())
        return fail(error, "Not a calibration slot file.");

    // `readLists` can stop halfway and other checks follow it, so everything goes into locals
    // until nothing can be refused any more.
    CalibrationSlot newSlot;
    newSlot.name = document["name"].toString();
    newSlot.enhanced = document["enhanced"].toBool();
    newSlot.freqs = frequenciesFromJson(document["freqs"].toArray());
    newSlot.kit = kitFromJson(document["kit"].toObject());
    if (!readLists(document, kSlotLists, newSlot))
        return fail(error, kInvalidCoefficient);
    // Runs once the grid, the kit and the lists are all in place, and gets `error` to report its
    // own reason.
    if (!newSlot.validate(error))
        return false;
    PortExtension newCorrection;
    readNumbers(document["correction"].toObject(), kCorrectionNumbers, newCorrection);
    if (!newCorrection.isWithinLimits())
        return fail(error, kInvalidCorrection);

    std::optional<TwelveTermCalibration> newTerms;
    // A caller that passes no `twelveTerm` can thus read a document even if its set is broken.
    if (twelveTerm && document.contains("twelveTerm")) {
        newTerms = twelveTermFromJson(document["twelveTerm"].toObject());
        // Compares with the grid just read, so the slot has to be complete by now.
        if (!newTerms || !isUsableOnGrid(*newTerms, newSlot.freqs))
            return fail(error, kInvalidTwelveTerm);
    }

    *slot = std::move(newSlot);
    *correction = newCorrection;
    if (twelveTerm)
        *twelveTerm = std::move(newTerms);
    return true;
}

bool checkProfileCalibrationStorable(const CalibrationSlot& slot, const PortExtension& correction,
                                     const std::optional<TwelveTermCalibration>& twelveTerm, QString* error)
{
    // With no data at all `slot.validate` is skipped, and just the numbers of the kit and the
    // correction are tested.
    if (!holdsNoCalibration(slot, twelveTerm))
        return checkCalibrationStorable(slot, correction, twelveTerm, error);
    return (kitIsFinite(slot.kit) || fail(error, kInvalidCoefficient)) && checkCorrection(correction, error);
}

bool profileCalibrationFromJson(const QJsonObject& document, CalibrationSlot* slot, PortExtension* correction,
                                QString* error, std::optional<TwelveTermCalibration>* twelveTerm)
{
    // A document without a kit object takes the general path too, where it is refused, so the code
    // below can rely on the kit.
    if (!holdsNoCalibration(document) || !document["kit"].isObject())
        return calibrationFromJson(document, slot, correction, error, twelveTerm);
    if (!slot || !correction)
        return fail(error, "Missing calibration output target.");
    // The correction is the one part here that can be refused, so it is read and checked before a
    // target changes.
    PortExtension newCorrection;
    readNumbers(document["correction"].toObject(), kCorrectionNumbers, newCorrection);
    if (!checkCorrection(newCorrection, error))
        return false;
    *slot = {};
    // The reset has cleared the former name, grid and lists. Of the slot only the kit is taken
    // from the document, and reading it cannot fail.
    slot->kit = kitFromJson(document["kit"].toObject());
    *correction = newCorrection;
    if (twelveTerm)
        twelveTerm->reset();
    return true;
}
