/*
 * Supplies the default settings of each device family and converts traces between their saved and
 * live forms. The arrangement tables drive both defaultSettings, which fills in the traces from
 * them, and migrateTraceDefaults, which compares saved traces with them to see whether the user
 * has rearranged anything. Colours come from tracePalette wherever a saved one cannot be used.
 */
#include "core/settings/settings.h"

#include <algorithm>

namespace {

struct Placement
{
    SParam ch;
    TraceFormat fmt;
    int chart;
};

using Arrangement = std::array<Placement, kTraceCount>;

using enum SParam;
using enum TraceFormat;
constexpr int kOff = -1;

// The chart numbers rely on the default slotArr, where slot 0 is rectangular and slot 1 a Smith
// chart.
constexpr Arrangement kOnePathArrangement{{
    {S11, LogMag, 0},
    {S11, Swr, kOff},
    {S11, Smith, 1},
    {S21, LogMag, 0},
    {S11, Phase, kOff},
    {S11, Smith, kOff},
    {S21, LogMag, kOff},
    {S21, Smith, kOff},
}};

constexpr Arrangement kTwoPortArrangement{{
    {S11, LogMag, 0},
    {S21, LogMag, 0},
    {S12, LogMag, 0},
    {S22, LogMag, 0},
    {S11, Smith, 1},
    {S22, Smith, 1},
    {S21, LogMag, kOff},
    {S21, Smith, kOff},
}};

/// No family starts with this one, but stored profiles may hold it.
constexpr Arrangement kFormerArrangement{{
    {S11, LogMag, 0},
    {S11, Swr, kOff},
    {S11, Smith, 1},
    {S21, LogMag, 0},
    {S11, Phase, kOff},
    {S11, Smith, kOff},
    {S12, LogMag, 0},
    {S22, Smith, 1},
}};

// The arrangement is held by reference, so it must be an object of static storage like the tables
// above.
struct FamilyDefaults
{
    double startMHz;
    double stopMHz;
    const Arrangement& arrangement;
};

/// In the order of `Profile`.
constexpr FamilyDefaults kFamilies[] = {
    {0.1, 900, kOnePathArrangement},
    {10, 6300, kOnePathArrangement},
    {10, 6000, kTwoPortArrangement},
};

// Colour and scale are not compared, so traces that were merely recoloured still match.
bool standIn(const SavedTraces& traces, const Arrangement& arrangement)
{
    return std::ranges::equal(traces, arrangement, [](const TraceSettings& trace, const Placement& place) {
        return trace.ch == place.ch && trace.fmt == place.fmt && trace.chart == place.chart;
    });
}

} // namespace

Settings defaultSettings(Profile family)
{
    const FamilyDefaults& defaults = kFamilies[profileIndex(family)];
    Settings settings;
    settings.startMHz = defaults.startMHz;
    settings.stopMHz = defaults.stopMHz;
    settings.points = 201;
    settings.cwMHz = 435;
    for (int i = 0; i < kTraceCount; ++i) {
        const Placement& place = defaults.arrangement[i];
        settings.traces[i] = {place.ch, place.fmt, place.chart, tracePalette().at(i), defaultTraceScale(place.fmt)};
    }
    settings.markers[0].on = true;
    // In Hz, unlike the MHz fields above: 455 MHz, which lies within the sweep range of all three
    // families.
    settings.markers[0].freq = 455e6;
    return settings;
}

QStringList tracePalette()
{
    static const QStringList palette{"#e8c547", "#3fb7e8", "#e8579b", "#6ae86a",
                                     "#c39bd3", "#f0a35e", "#48c9b0", "#d98880"};
    return palette;
}

bool migrateTraceDefaults(Settings* settings, Profile family)
{
    const SavedTraces& traces = settings->traces;
    const bool untouched = standIn(traces, kOnePathArrangement) || standIn(traces, kTwoPortArrangement) ||
                           standIn(traces, kFormerArrangement);
    // Traces already in the family's own arrangement need no move. Sabrel traces in the one-path
    // arrangement become the two-port one and give true; for Morva the same traces stay and give
    // false.
    if (!untouched || standIn(traces, kFamilies[profileIndex(family)].arrangement))
        return false;
    // Replaces the traces whole, including their colours and scales.
    settings->traces = defaultSettings(family).traces;
    return true;
}

QList<Trace> tracesFromSettings(const SavedTraces& saved)
{
    // Compares the stored strings, not the colours they mean. Traces without any stored colour are
    // alike too, and so get the palette.
    const bool allAlike =
        std::ranges::all_of(saved, [&](const TraceSettings& trace) { return trace.color == saved[0].color; });
    QList<Trace> traces(kTraceCount);
    for (int i = 0; i < kTraceCount; ++i) {
        const QColor color = QColor::fromString(saved[i].color);
        traces[i].ch = saved[i].ch;
        traces[i].fmt = saved[i].fmt;
        traces[i].chart = saved[i].chart;
        // Eight traces saved as "white" take eight palette colours; if one of them differs, all
        // valid colours are kept.
        traces[i].color = color.isValid() && !allAlike ? color : QColor::fromString(tracePalette().at(i));
        traces[i].setScale(saved[i].scale);
    }
    return traces;
}

SavedTraces tracesToSettings(const QList<Trace>& traces)
{
    SavedTraces saved;
    // Surplus traces are dropped. Where the list is shorter, the remaining entries keep the
    // TraceSettings defaults: S11, switched off, and no colour, which tracesFromSettings turns
    // into the palette colour.
    for (int i = 0; i < kTraceCount && i < traces.size(); ++i)
        saved[i] = {traces[i].ch, traces[i].fmt, traces[i].chart, traces[i].color.name(), traces[i].scale()};
    return saved;
}
