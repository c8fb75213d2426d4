/*
 * Turns a `Settings` record into one JSON object and reads it back, tolerating damaged input.
 * Writing composes one object per section, with enums stored as plain ints, so the numeric value
 * of an enumerator is part of the file format. Reading fills a local record section by section and
 * assigns it to the caller's only at the end. Numbers pass through small helpers that clamp them,
 * or take a fallback where the nearest value would mislead. The trace, marker and limit readers
 * build fresh items instead of merging into present ones.
 */
#include "core/settings/settings_document.h"

#include "core/base/error_text.h"

#include <algorithm>
#include <limits>

namespace {

// Bounds far beyond anything measured, yet narrow enough that no arithmetic on a value overflows.
constexpr double kHuge = 1e15;
// Lower bound of a trace's perDiv: zero and negative steps fall below it and are replaced.
constexpr double kTinyPerDiv = 1e-18;
// In Hz this is 1e12, still well below `kHuge`, which bounds the marker frequencies stored in Hz.
constexpr double kMaxMHz = 1e6;

constexpr int kMaxPoints = 65535;
constexpr int kMaxAverages = 32;
constexpr double kMaxPowerDbm = 327.68;
constexpr int kMaxInt = std::numeric_limits<int>::max();

// `toInt` yields the fallback for a missing value, for a non-number and also for a number with a
// fraction or beyond the range of int; only what is left is clamped as read. With points bounded
// by 2 and 65535, a stored 100000 becomes 65535, while 201.5 keeps the present value. The fallback
// is clamped too.
int clampedInt(const QJsonValue& value, int fallback, int min, int max)
{
    return std::clamp(value.toInt(fallback), min, max);
}

double clampedNumber(const QJsonValue& value, double fallback, double min, double max)
{
    return std::clamp(value.toDouble(fallback), min, max);
}

/// For a choice or an index, where the nearest valid value would mean something else.
template <typename T>
T choice(const QJsonValue& value, T fallback, T first, T last)
{
    // `last` is itself allowed. The fallback is returned unchecked, so it must already be valid.
    // With avg at 4, a stored 40 gives 4, not 32.
    const int number = value.toInt(static_cast<int>(fallback));
    return number >= static_cast<int>(first) && number <= static_cast<int>(last) ? static_cast<T>(number) : fallback;
}

// The counterpart of `choice` for real numbers: out of range means the fallback, which is not
// checked itself. A NaN fails both comparisons and so gives the fallback as well.
double within(double number, double min, double max, double fallback)
{
    return number >= min && number <= max ? number : fallback;
}

// Each result of `write` is appended as one element, even when it is an array itself; this is how
// limit points become nested pairs.
template <typename Items, typename Writer>
QJsonArray toArray(const Items& items, Writer write)
{
    QJsonArray array;
    for (const auto& item : items)
        array.append(write(item));
    return array;
}

/// Reads as many items as both sides have.
template <typename Item, size_t count, typename Reader>
void readArray(const QJsonValue& value, std::array<Item, count>& items, Reader read)
{
    // A value that is no array reads as an empty one, so `items` stays untouched. An element of
    // the wrong type still reaches `read`, which then replaces the item with its own defaults.
    const QJsonArray array = value.toArray();
    for (qsizetype i = 0; i < std::min(array.size(), qsizetype(count)); ++i)
        items[i] = read(array[i]);
}

QJsonObject traceToJson(const TraceSettings& trace)
{
    return {{"ch", int(trace.ch)},          {"fmt", int(trace.fmt)},        {"chart", trace.chart},
            {"color", trace.color},         {"perDiv", trace.scale.perDiv}, {"ref", trace.scale.ref},
            {"refPos", trace.scale.refPos}, {"auto", trace.scale.autoScale}};
}

// Starts from a new `TraceSettings`, so a missing number or flag gets the default of that type,
// not the value of the trace being replaced. Looking up a key in a value that is no object yields
// undefined, so such an element is read as if all its keys were missing.
TraceSettings traceFromJson(const QJsonValue& json)
{
    TraceSettings trace;
    trace.ch = SParam(clampedInt(json["ch"], int(trace.ch), int(SParam::S11), int(SParam::S22)));
    trace.fmt = choice(json["fmt"], trace.fmt, TraceFormat(0), TraceFormat(kTraceFormatCount - 1));
    trace.chart = choice(json["chart"], trace.chart, 0, kChartSlotCount - 1);
    trace.color = json["color"].toString();

    TraceScale& scale = trace.scale;
    // Needs the format read above. A number out of range takes the default of this format, while a
    // missing one takes that of a new `TraceSettings`. A perDiv of 0 lies below 1e-18 and so
    // becomes `sound.perDiv`.
    const TraceScale sound = defaultTraceScale(trace.fmt);
    scale.perDiv = within(json["perDiv"].toDouble(scale.perDiv), kTinyPerDiv, kHuge, sound.perDiv);
    scale.ref = within(json["ref"].toDouble(scale.ref), -kHuge, kHuge, sound.ref);
    // The divisions of the chart: a position beyond them draws the trace off the plot, where no control reaches it.
    scale.refPos = clampedNumber(json["refPos"], scale.refPos, 0, kChartDivisions);
    scale.autoScale = json["auto"].toBool(scale.autoScale);
    return trace;
}

QJsonObject markerToJson(const Marker& marker)
{
    return {{"hz", marker.freq}, {"on", marker.on}, {"trace", marker.trace}, {"tracking", int(marker.tracking)}};
}

// A trace index or search kind out of range falls back to that of a new marker, while the
// frequency is clamped to between 0 and 1e15 Hz.
Marker markerFromJson(const QJsonValue& json)
{
    Marker marker;
    marker.freq = clampedNumber(json["hz"], marker.freq, 0, kHuge);
    marker.on = json["on"].toBool(marker.on);
    marker.trace = choice(json["trace"], marker.trace, 0, kTraceCount - 1);
    marker.tracking = choice(json["tracking"], marker.tracking, MarkerSearch::Max, MarkerSearch::ValleyRight);
    return marker;
}

QJsonArray limitPointsToJson(const QList<LimitPoint>& line)
{
    return toArray(line, [](const LimitPoint& point) { return QJsonArray{point.freq, point.value}; });
}

QJsonObject stimulusToJson(const Settings& s)
{
    return {
        {"startMHz", s.startMHz},
        {"stopMHz", s.stopMHz},
        {"points", s.points},
        {"mode", int(s.sweepMode)},
        {"avg", s.avg},
        {"cwMHz", s.cwMHz},
        {"kestelPower", s.kestelPower},
        {"kestelIfBandwidthHz", s.kestelIfBandwidthHz},
        {"morvaPowerLf", s.morvaPowerLf},
        {"morvaPowerHf", s.morvaPowerHf},
        {"morvaChannels", s.morvaChannels},
        {"morvaIfAverage", s.morvaIfAverage},
        {"sabrelPowerDbm", s.sabrelPowerDbm},
        {"sabrelIfBandwidthHz", s.sabrelIfBandwidthHz},
    };
}

// The readers below take each field's present value as its default.

void readStimulus(const QJsonValue& json, Settings& s)
{
    // When the section is no object, every lookup is undefined and the record keeps the values it
    // came with, within the same bounds.
    s.startMHz = clampedNumber(json["startMHz"], s.startMHz, 0, kMaxMHz);
    s.stopMHz = clampedNumber(json["stopMHz"], s.stopMHz, 0, kMaxMHz);
    s.points = clampedInt(json["points"], s.points, 2, kMaxPoints);
    s.sweepMode = choice(json["mode"], s.sweepMode, SweepMode::Linear, SweepMode::ZeroSpan);
    // Not clamped: a stored 0 or 40 keeps the present count.
    s.avg = choice(json["avg"], s.avg, 1, kMaxAverages);
    s.cwMHz = clampedNumber(json["cwMHz"], s.cwMHz, 0, kMaxMHz);
    s.kestelPower = choice(json["kestelPower"], s.kestelPower, 0, 3);
    s.kestelIfBandwidthHz = clampedInt(json["kestelIfBandwidthHz"], s.kestelIfBandwidthHz, 0, kMaxInt);
    s.morvaPowerLf = clampedInt(json["morvaPowerLf"], s.morvaPowerLf, 0, 3);
    s.morvaPowerHf = clampedInt(json["morvaPowerHf"], s.morvaPowerHf, 0, 3);
    s.morvaChannels = clampedInt(json["morvaChannels"], s.morvaChannels, 0, 2);
    s.morvaIfAverage = clampedInt(json["morvaIfAverage"], s.morvaIfAverage, 1, 80);
    // A level out of range is dropped, not clamped: 400 leaves the present level instead of
    // setting 327.68.
    s.sabrelPowerDbm =
        within(json["sabrelPowerDbm"].toDouble(s.sabrelPowerDbm), -kMaxPowerDbm, kMaxPowerDbm, s.sabrelPowerDbm);
    // A stored 0 keeps the present bandwidth; clamping would turn it into 1 Hz.
    s.sabrelIfBandwidthHz = choice(json["sabrelIfBandwidthHz"], s.sabrelIfBandwidthHz, 1, kMaxInt);
}

QJsonObject displayToJson(const Settings& s)
{
    return {
        {"slotArr", toArray(s.slotArr, [](ChartKind kind) { return int(kind); })},
        {"layout", s.layout},
        {"logX", s.logX},
        {"smithReadout", int(s.smithReadout)},
        {"smithAdmittance", s.smithAdmittance},
        {"traces", toArray(s.traces, traceToJson)},
    };
}

void readDisplay(const QJsonValue& json, Settings& s)
{
    // The fallback is Empty, not the kind that the slot held before, so an unknown kind clears the
    // slot.
    readArray(json["slotArr"], s.slotArr, [](const QJsonValue& kind) {
        return choice(kind, ChartKind::Empty, ChartKind::Empty, ChartKind::RectangularSmith);
    });
    // Absent and unusable differ here: without the key the caller's layout stays, while a null or
    // a string gives the layout of a new record, and a number beyond the last layout gives the
    // last.
    if (!json["layout"].isUndefined())
        s.layout = clampedInt(json["layout"], Settings().layout, 0, kChartLayoutCount - 1);
    s.logX = json["logX"].toBool(s.logX);
    s.smithReadout = choice(json["smithReadout"], s.smithReadout, SmithReadout::RplusLC, SmithReadout::ReIm);
    s.smithAdmittance = json["smithAdmittance"].toBool(s.smithAdmittance);
    readArray(json["traces"], s.traces, traceFromJson);
}

void readMeasurement(const QJsonObject& document, Settings& s)
{
    readArray(document["markers"], s.markers, markerFromJson);
    s.deltaRef = choice(document["deltaRef"], s.deltaRef, 0, kMarkerCount - 1);

    const QJsonValue measure = document["measure"];
    s.measureMode = choice(measure["mode"], s.measureMode, 0, kAnalysisChoiceCount - 1);
    s.vf = clampedNumber(measure["vf"], s.vf, 0.1, 1);

    const QJsonValue limit = document["limit"];
    s.limitEnabled = limit["enabled"].toBool(s.limitEnabled);
    s.limitTrace = choice(limit["trace"], s.limitTrace, 0, kTraceCount - 1);
    // Both lines are replaced even when the document has none, which leaves them empty.
    s.limitUpper = limitPointsFromJson(limit["upper"].toArray());
    s.limitLower = limitPointsFromJson(limit["lower"].toArray());

    const QJsonValue calibration = document["calibration"];
    s.calApply = calibration["apply"].toBool(s.calApply);
    s.calEnhanced = calibration["enhanced"].toBool(s.calEnhanced);
    s.calDevice = calibration["device"].toBool(s.calDevice);
}

void readFileOptions(const QJsonObject& document, Settings& s)
{
    const QJsonValue files = document["files"];
    s.tsFormat = choice(files["tsFormat"], s.tsFormat, TouchstoneFormat::RI, TouchstoneFormat::DB);
    s.prefix = files["prefix"].toString(s.prefix);

    const QJsonValue autoSave = document["autoSave"];
    s.autoSaveOn = autoSave["on"].toBool(s.autoSaveOn);
    // A missing folder reads as empty, whereas a missing prefix keeps its default.
    s.autoSaveDir = autoSave["dir"].toString();
}

} // namespace

// The key names must match those in the readers above, which treat an unknown name as a missing
// value. The version is written, but `settingsFromJson` does not look at it.
QJsonObject settingsToJson(const Settings& settings)
{
    const Settings& s = settings;
    return {
        {"version", 1},
        {"stimulus", stimulusToJson(s)},
        {"display", displayToJson(s)},
        {"markers", toArray(s.markers, markerToJson)},
        {"deltaRef", s.deltaRef},
        {"measure", QJsonObject{{"mode", s.measureMode}, {"vf", s.vf}}},
        {"files", QJsonObject{{"tsFormat", int(s.tsFormat)}, {"prefix", s.prefix}}},
        {"limit", QJsonObject{{"enabled", s.limitEnabled},
                              {"trace", s.limitTrace},
                              {"upper", limitPointsToJson(s.limitUpper)},
                              {"lower", limitPointsToJson(s.limitLower)}}},
        {"autoSave", QJsonObject{{"on", s.autoSaveOn}, {"dir", s.autoSaveDir}}},
        {"calibration", QJsonObject{{"apply", s.calApply}, {"enhanced", s.calEnhanced}, {"device", s.calDevice}}},
        {"lang", s.lang},
    };
}

bool settingsFromJson(const QJsonObject& document, Settings* out, QString* error)
{
    if (!document.contains("stimulus") || !document.contains("display"))
        return fail(error, "Not a Quarlyn settings file.");

    // Starts from defaults, so the other fields of the caller's old record do not leak into the
    // new one. The four copied fields are those that may survive when the document omits them or
    // holds fewer array items.
    Settings read;
    read.slotArr = out->slotArr;
    read.layout = out->layout;
    read.traces = out->traces;
    read.markers = out->markers;
    readStimulus(document["stimulus"], read);
    readDisplay(document["display"], read);
    readMeasurement(document, read);
    readFileOptions(document, read);
    read.lang = document["lang"].toString("en");
    *out = read;
    return true;
}

QList<LimitPoint> limitPointsFromJson(const QJsonArray& pairs)
{
    QList<LimitPoint> points;
    for (const QJsonValue pair : pairs) {
        // Elements past the second are ignored, and a part that is no number reads as 0: ["x", -3]
        // gives frequency 0 and value -3. Points keep the order of the document; they are neither
        // sorted nor merged.
        if (pair.toArray().size() >= 2)
            points.append({clampedNumber(pair[0], 0, -kHuge, kHuge), clampedNumber(pair[1], 0, -kHuge, kHuge)});
    }
    return points;
}
