#pragma once

#include "core/base/sweep_point.h"
#include "core/calibration/calibration_slot.h"
#include "core/calibration/port_extension.h"
#include "core/calibration/solt.h"
#include "core/settings/settings_owner.h"

#include <QObject>

#include <optional>

class DeviceService;
class StatusLine;
class SweepControl;

/// A calibration with all that is stored beside it. Copies share their lists, so comparing an unchanged one is free.
struct StoredCalibration
{
    CalibrationSlot slot;
    PortExtension correction;
    std::optional<TwelveTermCalibration> twelveTerm;

    bool operator==(const StoredCalibration&) const = default;
};

/// The calibration in force with its kit, switches, port extension and staged standards, and the one place where a
/// raw sweep becomes the corrected one.
class CalibrationState : public QObject, public SettingsOwner
{
    Q_OBJECT

public:
    CalibrationState(DeviceService& service, SweepControl& sweeps, StatusLine& status, QObject* parent = nullptr);

    /// The last sweep, corrected. The same shared list comes back until the sweep or the correction changes.
    Sweep correctedData() const;
    Sweep correctedSweep(const Sweep& raw, bool withPortExtension) const;

    /// What is to be stored or exported: the calibration as last applied. Empty when there is no usable one.
    std::optional<StoredCalibration> storedCalibration() const;

    /// The profile whose calibration this is.
    int profile() const;

    /// Replaces everything by the stored calibration of `profile`, or by none with the ideal kit and no extension.
    /// Nothing is `committed`.
    void restoreCalibration(int profile, const std::optional<StoredCalibration>& stored);

    /// Makes the result of an electronic calibration the active one, with the present kit and port extension.
    void installElectronicCalibration(const CalibrationSlot& slot,
                                      const std::optional<TwelveTermCalibration>& twelveTerm);

    void recomputeCalibration();

    /// Adds to the electrical delay of the port extension that acts on `param`.
    void addDelay(SParam param, double seconds);

    /// Whether the device's own calibration is used instead of ours.
    bool calDevice() const;

    /// Follows a change of device: one that cannot switch its own calibration does not use it.
    void followDevice();

    void collectSettings(Settings& settings) const override;
    void applySettings(const Settings& settings) override;

signals:
    /// Anything that the Calibrate panel or the badge shows may be different.
    void changed();
    /// `correctedData` may be different for the same sweep.
    void correctionChanged();
    /// The user has applied, recalled, imported or reset a calibration: `storedCalibration` is to be stored now.
    void committed();
};
