/*
 * Checks the default settings of the device families, the replacement of default traces by
 * migrateTraceDefaults, and the conversion between saved and live traces. drawn() flattens the
 * visible traces into one string, so order, format and chart are compared at once. The migration
 * tests edit copies of the defaults and compare the outcome with freshly built ones.
 */
#include "core/settings/settings.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

namespace {

/// The traces that are drawn, as "S11 LOGMAG C1, …".
QString drawn(const Settings& settings)
{
    // A negative chart means the trace is not drawn. The index counts from 0 and the text from 1,
    // so chart 0 reads C1.
    QStringList traces;
    for (const TraceSettings& trace : settings.traces) {
        if (trace.chart >= 0)
            traces
                << QString("%1 %2 C%3").arg(sParamName(trace.ch), traceFormatInfo(trace.fmt).name).arg(trace.chart + 1);
    }
    return traces.join(", ");
}

TEST(Settings, EachFamilyStartsOnWhatItCanMeasure)
{
    EXPECT_EQ(defaultSettings(Profile::Kestel).stopMHz, 900);
    EXPECT_EQ(defaultSettings().stopMHz, 6300);
    EXPECT_EQ(defaultSettings(Profile::Sabrel).stopMHz, 6000);
    EXPECT_EQ(drawn(defaultSettings(Profile::Kestel)), "S11 LOGMAG C1, S11 SMITH C2, S21 LOGMAG C1");
    EXPECT_EQ(drawn(defaultSettings(Profile::Sabrel)),
              "S11 LOGMAG C1, S21 LOGMAG C1, S12 LOGMAG C1, S22 LOGMAG C1, S11 SMITH C2, S22 SMITH C2");
    EXPECT_EQ(defaultSettings().traces[1].scale, defaultTraceScale(TraceFormat::Swr));
}

TEST(Settings, OnlyUntouchedTracesMoveToTheFamilysArrangement)
{
    Settings recoloured = defaultSettings();
    recoloured.traces[0].color = "red";
    Settings settings = recoloured;
    EXPECT_FALSE(migrateTraceDefaults(&settings, Profile::Kestel));
    EXPECT_EQ(settings, recoloured);

    Settings expected = recoloured;
    // A changed colour does not count as a rearrangement: for Sabrel the whole trace array is
    // replaced and the red is lost, while the other settings stay.
    expected.traces = defaultSettings(Profile::Sabrel).traces;
    EXPECT_TRUE(migrateTraceDefaults(&settings, Profile::Sabrel));
    EXPECT_EQ(settings, expected);

    for (const Profile family : kProfiles) {
        Settings rearranged = defaultSettings();
        // One trace on another chart is enough to make the arrangement the user's own, which must
        // survive for each family.
        rearranged.traces[1].chart = 0;
        EXPECT_FALSE(migrateTraceDefaults(&rearranged, family));

        Settings former = defaultSettings();
        // With these two traces in slots 6 and 7 the arrangement still counts as untouched, so it
        // is replaced.
        former.traces[6] = {SParam::S12, TraceFormat::LogMag, 0, {}, {}};
        former.traces[7] = {SParam::S22, TraceFormat::Smith, 1, {}, {}};
        EXPECT_TRUE(migrateTraceDefaults(&former, family));
        EXPECT_EQ(former.traces, defaultSettings(family).traces);
    }
}

TEST(Settings, LiveTracesAlwaysGetColoursThatTellThemApart)
{
    SavedTraces saved = defaultSettings(Profile::Sabrel).traces;
    saved[3].scale = {2e-9, 1, 3, false};
    EXPECT_EQ(tracesToSettings(tracesFromSettings(saved)), saved);

    saved[0].color = "steelblue";
    // This does not parse as a colour, so trace 1 falls back to a built-in one.
    saved[1].color = "no colour";
    EXPECT_EQ(tracesFromSettings(saved)[0].color.name(), "#4682b4");
    EXPECT_EQ(tracesFromSettings(saved)[1].color.name(), "#3fb7e8");

    // When the traces share one colour, trace 2 does not keep the black it asks for.
    for (TraceSettings& trace : saved)
        trace.color = "#000000";
    EXPECT_EQ(tracesFromSettings(saved)[2].color.name(), "#e8579b");
}

} // namespace
