#pragma once

#include "app/sweep/stimulus_limits.h"
#include "core/device/device_records.h"
#include "core/settings/settings_owner.h"

#include <QObject>

#include <array>
#include <optional>

class DeviceService;

/// What the next sweep will measure: range, points, mode and averaging, within the limits of the device.
///
/// Only a connected device cuts what is already set. Without one, the profile's limits are a guess that bounds new
/// entries, so a range survives a pulled cable. In zero span both ends of the range are the CW frequency.
class Stimulus : public QObject, public SettingsOwner
{
    Q_OBJECT

public:
    static constexpr std::array kAveragingChoices{1, 2, 4, 8, 16, 32};

    explicit Stimulus(const DeviceService& service, QObject* parent = nullptr);

    FrequencyRange range() const { return values_.range; }
    double startMHz() const { return values_.range.start; }
    double stopMHz() const { return values_.range.stop; }
    double cwMHz() const { return values_.cwMHz; }
    int points() const { return values_.points; }
    SweepMode mode() const { return values_.mode; }
    int averages() const { return values_.averages; }

    /// The request for a single sweep.
    SweepRequest buildSweepRequest() const;

    /// The connected device's limits, or else those of the profile.
    StimulusLimits limits() const;
    double minFrequencyHz() const { return limits().minHz; }
    double maxFrequencyHz() const { return limits().maxHz; }
    int maxPoints() const { return limits().maxPoints; }

    /// What can be entered: the limits, which without a device stretch to hold the present value.
    FrequencyRange entryBounds() const;
    int entryMaxPoints() const;

    /// Clamps, rounds to whole hertz and orders the ends. Collapsing the range selects zero span, and opening it
    /// leaves zero span for a linear sweep.
    void setStimulusRange(double startMHz, double stopMHz);

    /// The user's entries, in MHz. Each selects a linear sweep, or zero span when it collapses the range.
    void editStart(double mhz);
    void editStop(double mhz);
    void editCenter(double mhz);
    void editSpan(double mhz);

    /// Has an effect in zero span only.
    void editCw(double mhz);
    void setPoints(int points);
    void setMode(SweepMode mode);
    /// One of `kAveragingChoices`.
    void setAverages(int averages);

    /// Takes range, points and mode from a recorded sweep, unless that lies outside the limits.
    void fitToRecording(double firstHz, double lastHz, int points);

    /// Names the profile whose limits hold while no device is connected. It cuts nothing.
    void setProfile(Profile profile);

    /// Follows a change of device.
    void applyStimulusLimits();

    void collectSettings(Settings& settings) const override;
    void applySettings(const Settings& settings) override;

signals:
    /// Any value or limit is another one.
    void changed();
    /// The frequency axis is another one: the range has moved, or zero span has begun or ended.
    void rangeChanged();
    /// The user has changed what is measured; continuous sweeping should take it up at once.
    void edited();
    /// The mode has been switched to logarithmic.
    void logarithmicSelected();

private:
    struct Values
    {
        FrequencyRange range;
        double cwMHz = 0.0;
        int points = kMinSweepPoints;
        SweepMode mode = SweepMode::Linear;
        int averages = 1;

        /// Sets the range and the mode that goes with it: zero span, or else `sweptMode`.
        void setRange(FrequencyRange newRange, SweepMode sweptMode);

        bool operator==(const Values&) const = default;
    };

    std::optional<StimulusLimits> connectedLimits() const;
    void editRange(FrequencyRange range);
    void commitEdit(const Values& values);
    void commit(const Values& values);

    const DeviceService& service_;
    Profile profile_ = Profile::Morva;
    Values values_;
    double lastSpanMHz_ = 0.0; ///< Of the last open range: leaving zero span returns to it.
    StimulusLimits announcedLimits_;
};
