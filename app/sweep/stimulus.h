#pragma once

#include "core/device/device_records.h"
#include "core/settings/settings_owner.h"

#include <QObject>

class DeviceService;

/// What the next sweep will measure: range, points, mode and averaging, within the limits of the device.
class Stimulus : public QObject, public SettingsOwner
{
    Q_OBJECT

public:
    explicit Stimulus(const DeviceService& service, QObject* parent = nullptr);

    double startMHz() const;
    double stopMHz() const;
    int points() const;
    SweepMode mode() const;

    /// The request for a single sweep.
    SweepRequest buildSweepRequest() const;

    /// The connected device's limits, or else those of the profile.
    double minFrequencyHz() const;
    double maxFrequencyHz() const;
    int maxPoints() const;

    /// Clamps, rounds to whole hertz and orders the ends.
    void setStimulusRange(double startMHz, double stopMHz);

    /// Takes range, points and mode from a recorded sweep, unless that lies outside the limits.
    void fitToRecording(double firstHz, double lastHz, int points);

    /// Names the profile whose limits hold while no device is connected.
    void setProfile(int profile);

    /// Follows a change of device.
    void applyStimulusLimits();

    void collectSettings(Settings& settings) const override;
    void applySettings(const Settings& settings) override;

signals:
    /// Any value or limit is another one.
    void changed();
    /// The range has been set.
    void rangeChanged();
    /// The user has changed what is measured; continuous sweeping should take it up at once.
    void edited();
    /// The mode has been switched to logarithmic.
    void logarithmicSelected();
};
