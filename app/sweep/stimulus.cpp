/*
 * Holds what the next sweep measures and keeps it consistent. A change is made on a copy of
 * values_, fitted to the limits of the connected device or else of the profile, and handed to
 * commit(), which stores it, compares it with the state before and emits the signals. commitEdit()
 * does the same and adds edited() when the values differ. Limits are asked afresh on each use, so
 * a new device or profile is announced only by the next commit.
 */
#include "app/sweep/stimulus.h"

#include "core/base/units.h"
#include "core/device/device_service.h"
#include "core/settings/settings.h"

#include <algorithm>
#include <utility>

namespace {

/// Beyond every analyser: keeps nonsense in a settings file out while there is no device to ask.
constexpr StimulusLimits kAnyDevice{1.0, 100e9, 100e9, 65535};

/// Leaving zero span opens at least this span, room permitting.
constexpr double kMinReopenedSpanMHz = 1.0;

} // namespace

void Stimulus::Values::setRange(FrequencyRange newRange, SweepMode sweptMode)
{
    range = newRange;
    mode = range.collapsed() ? SweepMode::ZeroSpan : sweptMode;
    // Only a collapse moves the CW frequency. An open range leaves it alone, so that setMode() can
    // return to it.
    if (range.collapsed())
        cwMHz = range.start;
}

Stimulus::Stimulus(const DeviceService& service, QObject* parent)
    : QObject(parent)
    , service_(service)
{
    // Named in full because an override in a derived class is not reached from a constructor. This
    // first commit also fills announcedLimits_.
    Stimulus::applySettings(defaultSettings());
}

SweepRequest Stimulus::buildSweepRequest() const
{
    // A MHz value times a million can miss the whole hertz by a tiny fraction.
    const auto toHz = [](double mhz) { return std::round(mhz * kHzPerMHz); };
    return {.start = toHz(startMHz()),
            .stop = toHz(stopMHz()),
            .points = points(),
            .mode = mode(),
            .averages = averages(),
            .cw = toHz(cwMHz())};
}

StimulusLimits Stimulus::limits() const
{
    return connectedLimits().value_or(profileLimits(profile_));
}

FrequencyRange Stimulus::entryBounds() const
{
    if (const auto device = connectedLimits())
        return device->bounds();
    // With a profile that ends at 900 MHz and a range up to 3000 MHz, entries up to 3000 MHz stay
    // possible.
    return unitedRange(profileLimits(profile_).bounds(), range());
}

int Stimulus::entryMaxPoints() const
{
    if (const auto device = connectedLimits())
        return device->maxPoints;
    return std::max(profileLimits(profile_).maxPoints, points());
}

void Stimulus::setStimulusRange(double startMHz, double stopMHz)
{
    Values next = values_;
    // An open range cannot go with zero span, so that mode gives way to linear, while a
    // logarithmic sweep stays one.
    next.setRange(fitRange({startMHz, stopMHz}, entryBounds()),
                  mode() == SweepMode::ZeroSpan ? SweepMode::Linear : mode());
    commit(next);
}

void Stimulus::editStart(double mhz)
{
    // A start beyond the stop takes the stop along: 250 entered on 100 to 200 gives 250 to 250,
    // which is zero span.
    editRange({mhz, std::max(mhz, stopMHz())});
}

void Stimulus::editStop(double mhz)
{
    editRange({std::min(mhz, startMHz()), mhz});
}

void Stimulus::editCenter(double mhz)
{
    editRange(rangeKeepingCenter(mhz, range().span(), entryBounds()));
}

void Stimulus::editSpan(double mhz)
{
    editRange(rangeKeepingSpan(range().center(), mhz, entryBounds()));
}

void Stimulus::editCw(double mhz)
{
    if (mode() == SweepMode::ZeroSpan)
        editRange({mhz, mhz});
}

void Stimulus::setPoints(int points)
{
    Values next = values_;
    next.points = std::clamp(points, kMinSweepPoints, entryMaxPoints());
    commitEdit(next);
}

void Stimulus::setMode(SweepMode mode)
{
    if (mode == values_.mode)
        return;
    Values next = values_;
    next.mode = mode;
    if (mode == SweepMode::ZeroSpan) {
        next.range = {cwMHz(), cwMHz()};
    } else if (mode == SweepMode::Linear && range().collapsed()) {
        const FrequencyRange bounds = entryBounds();
        const double span = std::max(lastSpanMHz_, kMinReopenedSpanMHz);
        next.range = fitRange(rangeKeepingCenter(startMHz(), span, bounds), bounds);
    }
    // Committed first, so that receivers of logarithmicSelected() find the new mode.
    commitEdit(next);
    if (mode == SweepMode::Logarithmic)
        emit logarithmicSelected();
}

void Stimulus::setAverages(int averages)
{
    Values next = values_;
    next.averages = averages;
    commit(next);
}

void Stimulus::fitToRecording(double firstHz, double lastHz, int points)
{
    const StimulusLimits device = limits();
    const FrequencyRange bounds = device.bounds();
    const FrequencyRange recorded{firstHz / kHzPerMHz, lastHz / kHzPerMHz};
    // A single frequency may lie on a bound, but a range that only touches one is refused, since
    // fitting would collapse it.
    const bool usable = firstHz == lastHz ? recorded.start >= bounds.start && recorded.start <= bounds.stop
                                          : recorded.stop > bounds.start && recorded.start < bounds.stop;
    if (!usable)
        return;
    Values next = values_;
    next.setRange(fitRange(recorded, bounds), SweepMode::Linear);
    next.points = std::clamp(points, kMinSweepPoints, device.maxPoints);
    commitEdit(next);
}

void Stimulus::setProfile(Profile profile)
{
    profile_ = profile;
    commit(values_);
}

void Stimulus::applyStimulusLimits()
{
    Values next = values_;
    if (const auto device = connectedLimits()) {
        next.cwMHz = fitFrequency(cwMHz(), device->bounds());
        next.points = std::min(points(), device->maxPoints);
        if (const FrequencyRange cut = fitRange(range(), device->bounds()); cut != range())
            next.setRange(cut, SweepMode::Linear);
    }
    commitEdit(next);
}

void Stimulus::collectSettings(Settings& settings) const
{
    settings.startMHz = startMHz();
    settings.stopMHz = stopMHz();
    settings.points = points();
    settings.sweepMode = mode();
    settings.avg = averages();
    settings.cwMHz = cwMHz();
}

void Stimulus::applySettings(const Settings& settings)
{
    const StimulusLimits device = connectedLimits().value_or(kAnyDevice);
    // Rounded and ordered first, so that the comparison with the fitted range below finds only
    // what the device has cut.
    const FrequencyRange saved = fitRange({settings.startMHz, settings.stopMHz}, kAnyDevice.bounds());

    Values next = values_;
    next.range = fitRange(saved, device.bounds());
    next.cwMHz = fitFrequency(settings.cwMHz, device.bounds());
    next.points = std::clamp(settings.points, kMinSweepPoints, device.maxPoints);
    // An unknown averaging count leaves the present one, and so does a mode outside the
    // enumeration below.
    if (std::ranges::count(kAveragingChoices, settings.avg) > 0)
        next.averages = settings.avg;
    if (settings.sweepMode >= SweepMode::Linear && settings.sweepMode <= SweepMode::ZeroSpan)
        next.mode = settings.sweepMode;

    if (next.mode == SweepMode::ZeroSpan)
        next.range = {next.cwMHz, next.cwMHz};
    else if (next.range != saved)
        next.setRange(next.range, next.mode);
    commit(next);
}

// Gives no value when there is no device to measure with; callers then fall back on the profile or
// on what is already set.
std::optional<StimulusLimits> Stimulus::connectedLimits() const
{
    // Asked on both sides of the copy, because the worker resets the identity when it closes the device. What a
    // bootloader reports is no reason to cut a range.
    const auto measuring = [this] { return service_.isConnected() && !service_.isInFirmwareUpdateMode(); };
    if (!measuring())
        return std::nullopt;
    const VnaInfo info = service_.info();
    if (!measuring())
        return std::nullopt;
    return deviceLimits(info, profile_);
}

void Stimulus::editRange(FrequencyRange range)
{
    Values next = values_;
    next.setRange(fitRange(range, entryBounds()), SweepMode::Linear);
    commitEdit(next);
}

void Stimulus::commitEdit(const Values& values)
{
    // Compared before commit() overwrites values_.
    const bool different = values != values_;
    commit(values);
    if (different)
        emit edited();
}

void Stimulus::commit(const Values& values)
{
    // setProfile() passes values_ itself. std::exchange moves the old value out before it assigns,
    // which works while Values holds plain numbers; a member that a move empties would be lost.
    const Values before = std::exchange(values_, values);
    const StimulusLimits limitsBefore = std::exchange(announcedLimits_, limits());
    // A collapsed range leaves the span noted earlier, from which setMode() reopens.
    if (range().span() > kOneHzInMHz)
        lastSpanMHz_ = range().span();

    // The limits count too, so a commit of unchanged values still announces another device or
    // profile.
    if (values_ != before || announcedLimits_ != limitsBefore)
        emit changed();
    if (range() != before.range || (mode() == SweepMode::ZeroSpan) != (before.mode == SweepMode::ZeroSpan))
        emit rangeChanged();
}
