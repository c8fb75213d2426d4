/*
 * Translates between the JSON text of a calibration kit and `CalKit`. Reading sorts the entries of
 * "standards" by type, checks them, and builds either one kit or a male and female pair from the
 * chosen entries. Writing produces one entry per standard with the same keys and undoes the unit
 * scaling. Every refusal comes before the first kit is assigned.
 */
#include "core/files/calkit_file.h"

#include "core/base/error_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

/// The file holds the load's inductance and capacitance in H and F, a kit in pH and pF.
constexpr double kPico = 1e-12;

using Entries = QList<QJsonObject>;

// Delay and loss are taken over unscaled, 0 when missing; the other members keep their defaults.
// For the thru this is all that is read.
CalStandard offsetFrom(const QJsonObject& params)
{
    return {.delayPs = params["delay"].toDouble(), .loss = params["loss"].toDouble()};
}

// `params` comes by value with the keys peculiar to the type, and the ones that all types share
// are added here.
QJsonObject entryFor(const QString& type, const CalStandard& standard, QJsonObject params)
{
    params["Z0"] = kReferenceOhms;
    params["delay"] = standard.delayPs;
    params["loss"] = standard.loss;
    params["name"] = "Default";
    return {{"params", params}, {"type", type}};
}

// Keeps the order of the file, on which `femaleOf` relies. The type must match exactly, including
// case. An entry without "params" still counts, as an empty object.
Entries paramsOfType(const QJsonArray& standards, const QString& type)
{
    Entries entries;
    for (const auto& value : standards) {
        const QJsonObject entry = value.toObject();
        if (entry["type"].toString() == type)
            entries.append(entry["params"].toObject());
    }
    return entries;
}

// Dividing by 1e-12 can overflow: an "Lseries" of 1e300 is a valid JSON number but becomes
// infinite in pH. Going through `kitFromCalkitJson` tests the very conversion used later.
bool fitsPicoUnits(const QJsonObject& loadParams)
{
    const CalStandard load = kitFromCalkitJson({}, {}, loadParams, {}, {}).load;
    return std::isfinite(load.lPh) && std::isfinite(load.cParallel);
}

// "female" contains "male", so only "female" can be searched for; a name without it counts as
// male.
bool isFemale(const QJsonObject& params)
{
    return params["name"].toString().contains("female", Qt::CaseInsensitive);
}

// Falls back to the first entry when all are female. `entries` must not be empty.
QJsonObject maleOf(const Entries& entries)
{
    const auto found = std::ranges::find_if_not(entries, isFemale);
    return found != entries.end() ? *found : entries.first();
}

// When no name says female, the second entry is taken, or the only one. Two opens "A" and "B" thus
// give A to the male kit and B to the female one. `entries` must not be empty.
QJsonObject femaleOf(const Entries& entries)
{
    const auto found = std::ranges::find_if(entries, isFemale);
    return found != entries.end() ? *found : entries.value(1, entries.first());
}

} // namespace

bool readCalkit(const QString& text, CalKit* kit, CalKit* maleKit, CalKit* femaleKit, bool* hasVariants, QString* error)
{
    // Set before anything can fail, so a refused text reports no variants.
    if (hasVariants)
        *hasVariants = false;

    QJsonParseError parseError;
    const QJsonObject root = QJsonDocument::fromJson(text.toUtf8(), &parseError).object();
    if (parseError.error != QJsonParseError::NoError)
        return fail(error, "Not valid JSON.");
    // Valid JSON whose top level is not an object ends here too, as it yields an empty object.
    const QJsonArray standards = root["standards"].toArray();
    if (standards.isEmpty())
        return fail(error, "Not a SabrelVNA calibration kit (missing \"standards\").");

    const Entries opens = paramsOfType(standards, "Open");
    const Entries shorts = paramsOfType(standards, "Short");
    const Entries loads = paramsOfType(standards, "Load");
    // The through is optional: `value(0)` gives an empty object when there is none, hence zero
    // delay and loss.
    const QJsonObject thru = paramsOfType(standards, "Through").value(0);
    if (opens.isEmpty() || shorts.isEmpty() || loads.isEmpty())
        return fail(error, "Calibration kit is missing OPEN / SHORT / LOAD standards.");
    if (!std::ranges::all_of(loads, fitsPicoUnits))
        return fail(error, "Calibration kit has a LOAD value that is out of range.");

    // One repeated type is enough. With two opens, one short and one load, both kits share the
    // short and the load, and `kit` stays untouched.
    if (opens.size() > 1 || shorts.size() > 1 || loads.size() > 1) {
        if (hasVariants)
            *hasVariants = true;
        if (maleKit)
            *maleKit = kitFromCalkitJson(maleOf(opens), maleOf(shorts), maleOf(loads), thru, "Male");
        if (femaleKit)
            *femaleKit = kitFromCalkitJson(femaleOf(opens), femaleOf(shorts), femaleOf(loads), thru, "Female");
    } else if (kit) {
        const QString name = root["Description"].toString();
        *kit = kitFromCalkitJson(opens[0], shorts[0], loads[0], thru, name.isEmpty() ? "Imported kit" : name);
    }
    return true;
}

CalKit kitFromCalkitJson(const QJsonObject& openParams, const QJsonObject& shortParams, const QJsonObject& loadParams,
                         const QJsonObject& thruParams, const QString& name)
{
    // The initializers are positional and follow the member order of `CalKit`.
    CalKit kit{name, offsetFrom(openParams), offsetFrom(shortParams), offsetFrom(loadParams), offsetFrom(thruParams)};

    kit.open.c0 = openParams["C0"].toDouble();
    kit.open.c1 = openParams["C1"].toDouble();
    kit.open.c2 = openParams["C2"].toDouble();
    kit.open.c3 = openParams["C3"].toDouble();

    kit.shortStd.l0 = shortParams["L0"].toDouble();
    kit.shortStd.l1 = shortParams["L1"].toDouble();
    kit.shortStd.l2 = shortParams["L2"].toDouble();
    kit.shortStd.l3 = shortParams["L3"].toDouble();

    // A missing resistance means the reference impedance, not 0, which would be a short.
    kit.load.r = loadParams["resistance"].toDouble(kReferenceOhms);
    // For example, 5e-11 H becomes 50 pH; `calkitToJson` multiplies by the same factor to get
    // back.
    kit.load.lPh = loadParams["Lseries"].toDouble() / kPico;
    kit.load.cParallel = loadParams["Cparallel"].toDouble() / kPico;
    kit.load.cFirst = loadParams["Cfirst"].toBool(true);
    return kit;
}

QString calkitToJson(const CalKit& kit)
{
    const CalStandard& open = kit.open;
    const CalStandard& shorted = kit.shortStd;
    const CalStandard& load = kit.load;
    const QJsonArray standards{
        entryFor("Open", open, {{"C0", open.c0}, {"C1", open.c1}, {"C2", open.c2}, {"C3", open.c3}}),
        entryFor("Short", shorted, {{"L0", shorted.l0}, {"L1", shorted.l1}, {"L2", shorted.l2}, {"L3", shorted.l3}}),
        entryFor("Load", load,
                 {{"resistance", load.r},
                  {"Lseries", load.lPh * kPico},
                  {"Cparallel", load.cParallel * kPico},
                  {"Cfirst", load.cFirst}}),
        entryFor("Through", kit.thru, {}),
    };
    const QJsonObject root{{"Description", kit.name},
                           {"Manufacturer", "Quarlyn"},
                           {"Serialnumber", ""},
                           {"standards", standards},
                           {"version", "Quarlyn"}};
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented));
}
