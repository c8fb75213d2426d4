/*
 * Checks the rules by which Stimulus keeps range, points, mode and CW frequency consistent when
 * they are edited, restored, fitted to a recording or limited by a device. The tests change it
 * through its own methods or by connecting the scripted device, then compare the range, the sweep
 * request or the collected settings. Settings and edits are in MHz, while sweep requests and
 * recordings are in Hz.
 */
#include "app/sweep/band_presets.h"
#include "core/base/units.h"
#include "core/settings/settings.h"
#include "tests/app/sweep/sweep_bench.h"

#include <QSignalSpy>

namespace {

using enum SweepMode;

struct StimulusTest : testing::Test, SweepBench
{
    // Starts from default settings, as record() does, so fields that Stimulus does not fill
    // compare equal.
    Settings collected() const
    {
        Settings settings;
        stimulus.collectSettings(settings);
        return settings;
    }
};

Settings record(double startMHz, double stopMHz, int points, SweepMode mode, double cwMHz, int averages = 1)
{
    Settings settings;
    std::tie(settings.startMHz, settings.stopMHz, settings.points, settings.sweepMode, settings.cwMHz, settings.avg) =
        std::tuple(startMHz, stopMHz, points, mode, cwMHz, averages);
    return settings;
}

TEST_F(StimulusTest, EntriesStayInsideTheLimitsAndChooseTheMode)
{
    // Every case starts from a logarithmic 100 to 200 MHz with CW at 435. A centre of 20 keeps its
    // place and loses span, 19.99 to either side down to the limit of 0.01. A span of 400 about
    // 150 would start at -50, so it is shifted up to 0.01 instead. A CW entry outside zero span
    // changes nothing, not even the stored 435.
    const struct
    {
        void (Stimulus::*edit)(double);
        double mhz;
        FrequencyRange range;
        SweepMode mode;
    } cases[] = {
        {&Stimulus::editStart, 150.0000004, {150, 200}, Linear}, {&Stimulus::editStart, 0.001, {0.01, 200}, Linear},
        {&Stimulus::editStart, 300, {300, 300}, ZeroSpan},       {&Stimulus::editStop, 1000, {100, 900}, Linear},
        {&Stimulus::editStop, 50, {50, 50}, ZeroSpan},           {&Stimulus::editCenter, 435, {385, 485}, Linear},
        {&Stimulus::editCenter, 20, {0.01, 39.99}, Linear},      {&Stimulus::editCenter, 890, {880, 900}, Linear},
        {&Stimulus::editSpan, 400, {0.01, 400.01}, Linear},      {&Stimulus::editSpan, 5000, {0.01, 900}, Linear},
        {&Stimulus::editSpan, 0, {150, 150}, ZeroSpan},          {&Stimulus::editCw, 145, {100, 200}, Logarithmic},
    };
    stimulus.setProfile(Profile::Kestel);
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.mhz);
        stimulus.applySettings(record(100, 200, 101, Logarithmic, 435));
        std::invoke(entry.edit, stimulus, entry.mhz);
        EXPECT_EQ(stimulus.range(), entry.range);
        EXPECT_EQ(stimulus.mode(), entry.mode);
        EXPECT_EQ(stimulus.cwMHz(), entry.mode == ZeroSpan ? entry.range.start : 435);
    }
}

TEST_F(StimulusTest, InZeroSpanWhatIsShownIsWhatIsMeasured)
{
    stimulus.setMode(ZeroSpan);
    EXPECT_EQ(stimulus.range(), (FrequencyRange{435, 435}));

    stimulus.editStop(145);
    const SweepRequest collapsed{.start = 145e6, .stop = 145e6, .points = 201, .mode = ZeroSpan, .cw = 145e6};
    EXPECT_EQ(stimulus.buildSweepRequest(), collapsed);

    stimulus.fitToRecording(50e6, 50e6, 1);
    EXPECT_EQ(stimulus.buildSweepRequest().cw, 50e6);

    // The ends may come in either order. The points, last set from a recording of one, come out as
    // 2 for a range with two ends.
    stimulus.setStimulusRange(7.3, 7);
    const SweepRequest opened{.start = 7e6, .stop = 7.3e6, .points = 2, .mode = Linear, .cw = 50e6};
    EXPECT_EQ(stimulus.buildSweepRequest(), opened);
}

TEST_F(StimulusTest, LeavingZeroSpanReopensTheLastSpan)
{
    // The range reopens about the CW frequency of 435. A span of 0.5 is widened to 1, and a span
    // of 2999 is cut to 434.99 on either side, where the lower limit of 0.01 is met.
    const std::pair<FrequencyRange, FrequencyRange> cases[] = {
        {{100, 200}, {385, 485}},
        {{100, 100.5}, {434.5, 435.5}},
        {{1, 3000}, {0.01, 869.99}},
    };
    for (const auto& [before, reopened] : cases) {
        stimulus.setStimulusRange(before.start, before.stop);
        stimulus.setMode(ZeroSpan);
        stimulus.setMode(Linear);
        EXPECT_EQ(stimulus.range(), reopened);
    }
}

TEST_F(StimulusTest, OnlyAConnectedDeviceCutsWhatIsSet)
{
    stimulus.setProfile(Profile::Kestel); // 900 MHz and 401 points are assumed of it
    connectDevice();
    const Settings beyondTheProfile = record(1240, 1300, 801, Logarithmic, 1296, 4);
    stimulus.applySettings(beyondTheProfile);

    disconnectDevice();
    EXPECT_EQ(collected(), beyondTheProfile);
    stimulus.editStart(1200);
    EXPECT_EQ(stimulus.range(), (FrequencyRange{1200, 1300}));
    // Without a device, values already beyond the profile stay but cannot be raised further: the
    // stop remains at 1300 and the points at 801. The earlier start edit went through because it
    // stays below that stop.
    stimulus.editStop(1400);
    stimulus.setPoints(1001);
    EXPECT_EQ(collected(), record(1200, 1300, 801, Linear, 1296, 4));

    const Settings beyondTheDevice = record(1500, 6000, 4501, Linear, 2400);
    stimulus.applySettings(beyondTheDevice);
    stimulus.applyStimulusLimits();
    EXPECT_EQ(collected(), beyondTheDevice);
    // Only now do the limits bite: stop and CW fall to 2000 and the points to 1001.
    connectDevice();
    EXPECT_EQ(collected(), record(1500, 2000, 1001, Linear, 2000));
}

TEST_F(StimulusTest, ADeviceInItsBootloaderCutsNothing)
{
    // Zero points mark a device that reports no usable limits, so a range above the usual 2000 MHz
    // must survive the connection.
    script.maxPoints = 0;
    stimulus.setStimulusRange(2300, 2500);
    connectDevice();
    EXPECT_EQ(stimulus.range(), (FrequencyRange{2300, 2500}));
}

TEST_F(StimulusTest, ARecordComesBackAsSavedOrAsNearAsTheDeviceAllows)
{
    const Settings plain = record(0.05, 1999.999999, 777, Logarithmic, 433.92, 32);
    const Settings cw = record(145, 145, 11, ZeroSpan, 145);
    // The records are applied one after another, so the repeated plain one shows that zero span
    // leaves nothing behind. A zero span record takes its range from the CW frequency. 2300 to
    // 2500 lies wholly above the device, both ends land on 2000 and the mode becomes zero span. In
    // the last record the NaN stop becomes 0.01 and the ends are put in order, while 3 averages
    // fall back to 1.
    const std::pair<Settings, Settings> cases[] = {
        {plain, plain},
        {cw, cw},
        {plain, plain},
        {record(1, 2, 11, ZeroSpan, 145), cw},
        {record(100, 6000, 4501, Logarithmic, 435), record(100, 2000, 1001, Logarithmic, 435)},
        {record(2300, 2500, 101, Linear, 435), record(2000, 2000, 101, ZeroSpan, 2000)},
        {record(30, kNaN, -5, Linear, -1, 3), record(0.01, 30, 2, Linear, 0.01)},
    };
    connectDevice();
    const QSignalSpy axisSwitched(&stimulus, &Stimulus::logarithmicSelected);
    for (const auto& [saved, expected] : cases) {
        stimulus.applySettings(saved);
        EXPECT_EQ(collected(), expected) << saved.startMHz << " to " << saved.stopMHz;
    }
    EXPECT_EQ(axisSwitched.count(), 0); // the record has its own word on the axis
}

TEST_F(StimulusTest, FitsARecordingThatOverlapsTheDevice)
{
    connectDevice();
    stimulus.setMode(Logarithmic);
    stimulus.fitToRecording(1e6, 3000e6, 2001);
    EXPECT_EQ(collected(), record(1, 2000, 1001, Linear, 435));

    // Sharing just the limit itself, or nothing at all, is no overlap: both calls must leave the
    // fitted range as it was.
    stimulus.fitToRecording(2000e6, 3000e6, 11);
    stimulus.fitToRecording(2400e6, 2400e6, 1);
    EXPECT_EQ(collected(), record(1, 2000, 1001, Linear, 435));
}

TEST_F(StimulusTest, IsSilentWhenNothingChanges)
{
    connectDevice();
    const QSignalSpy changed(&stimulus, &Stimulus::changed);
    stimulus.applyStimulusLimits();
    stimulus.applySettings(collected());
    EXPECT_EQ(changed.count(), 0);

    const QSignalSpy rangeChanged(&stimulus, &Stimulus::rangeChanged);
    // The signal for changed limits is expected once, but the range itself stays and so must not
    // be announced.
    disconnectDevice(); // other limits
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(rangeChanged.count(), 0);
}

TEST(BandPresets, FullRangeEndsWhereTheDeviceSays)
{
    const BandPreset& full = bandPresets().back();
    EXPECT_EQ(full.sweepRange(profileLimits(Profile::Morva)), (FrequencyRange{0.05, 6300}));
    // The start is the higher of 0.05 MHz and the first limit, the end the lower of the second and
    // third: 1500 here, 2000 in the next line.
    EXPECT_EQ(full.sweepRange({10e3, 2e9, 1.5e9, 101}), (FrequencyRange{0.05, 1500}));
    EXPECT_EQ(full.sweepRange({100e3, 2e9, 6.3e9, 101}), (FrequencyRange{0.1, 2000}));
}

} // namespace
