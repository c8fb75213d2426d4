#pragma once

#include "app/calibration/calibration_summary.h"
#include "app/calibration/capture_check.h"
#include "app/charts/cached.h"
#include "core/calibration/one_port.h"
#include "core/calibration/port_extension.h"
#include "core/settings/profile.h"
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

    CalibrationSummary summary() const;

    // Storing and restoring

    /// What is to be stored: the calibration as last applied, whatever is being staged. While the kit is so far off
    /// that it yields no terms, the last one that did. Empty when there is no usable calibration.
    std::optional<StoredCalibration> storedCalibration() const;

    /// What the profile keeps: `storedCalibration`, with the present kit beside a twelve-term set, or without one the
    /// kit and the port extension on an empty grid while either differs from its default. Empty when there is nothing
    /// to keep.
    std::optional<StoredCalibration> profileCalibration() const;

    /// The profile whose calibration this is.
    Profile profile() const { return profile_; }

    /// Replaces everything by the stored calibration of `profile`, or by none with the ideal kit and no extension.
    /// One on an empty grid brings back its kit and port extension, and no calibration. Nothing is `committed`.
    void restoreCalibration(Profile profile, const std::optional<StoredCalibration>& stored);

    /// Makes a named slot or a file the active calibration. One that cannot be used changes nothing, and `error` says
    /// why in the current language.
    bool recallCalibration(const StoredCalibration& stored, QString* error = nullptr);

    /// Makes the result of an electronic calibration the active one, with the present kit and port extension.
    void installElectronicCalibration(const CalibrationSlot& slot,
                                      const std::optional<TwelveTermCalibration>& twelveTerm);

    // Calibrating by hand

    /// Whether the connected device takes a full two-port calibration.
    bool twoPortDevice() const;

    /// Drops the standard's earlier measurement, and sweeps to stage a new one.
    void captureStandard(StandardIndex standard);
    bool capturePending() const;

    /// Solves the staged standards. If they do not suffice, the status line says so and all stays as it is.
    void applyCalStaged();
    /// Brings back the calibration from before the cycle, with the kit and "Enhanced response" as they are now.
    void discardCalStaged();
    /// Drops the calibration and the staged standards, but keeps the kit, the switches and the port extension.
    void clearCal();

    // What the terms depend on

    const CalKit& kit() const { return kit_; }
    void setKit(const CalKit& kit);

    /// Solves the one-port terms with the present kit and "Enhanced response", unless a draft is being staged.
    void recomputeCalibration();

    void toggleApply(bool on);
    void toggleEnhanced(bool on);
    /// Switching it on is refused unless the connected device can do it.
    void toggleDeviceCalibration(bool on);

    /// Whether the device's own calibration is used instead of ours.
    bool calDevice() const { return switches_.device; }

    /// Follows a change of device: one that cannot switch its own calibration does not use it.
    void followDevice();

    void collectSettings(Settings& settings) const override;
    /// Takes the switches only: `restoreCalibration` or `recomputeCalibration` has to follow.
    void applySettings(const Settings& settings) override;

    // Port extension

    const PortExtension& portExtension() const { return portExtension_; }
    void setPortExtension(const PortExtension& extension);

    /// Adds to the electrical delay of the port extension that acts on `param`.
    void addDelay(SParam param, double seconds);

    /// Sweeps, waits, and fits the extension of the port that `termination`, an open or a short, belongs to.
    void measurePortExtension(StandardIndex termination);

signals:
    /// Anything that the Calibrate panel or the badge shows may be different.
    void changed();
    /// `correctedData` may be different for the same sweep.
    void correctionChanged();
    /// The user has applied, recalled, imported or reset a calibration: `profileCalibration` is to be stored now.
    void committed();
    /// The user has changed the kit, the port extension or "Enhanced response": they are to be stored soon.
    void edited();

private:
    /// A calibration with its terms.
    struct Solved
    {
        Solved() = default;
        explicit Solved(CalibrationSlot measured, std::optional<TwelveTermCalibration> twelveTermSet = {});

        bool available() const { return twelveTerm || onePort.valid; }

        CalibrationSlot slot;
        std::optional<TwelveTermCalibration> twelveTerm;
        OnePortCalibration onePort;
    };

    /// What is done to a raw sweep. At most one of the two sets of terms is filled.
    struct Correction
    {
        TwelveTermCalibration twelveTerm;
        OnePortCalibration onePort;
        PortExtension extension;

        bool operator==(const Correction&) const = default;
    };

    struct PendingCapture
    {
        StandardIndex standard = StandardIndex::Open;
        bool twoPort = false; ///< as it was when the sweep was posted: the device may be gone when it returns
        ExpectedCapture expected;
    };

    void installCalibration(Solved calibration);
    void installStored(Solved calibration, const CalKit& kit, const PortExtension& extension);
    void commit(Solved calibration);
    void setApplied(Solved calibration);
    CalibrationSlot withPresentKit(CalibrationSlot slot) const;
    void setSwitches(const CalibrationSwitches& switches);
    void publish();

    bool twoPortDemo() const;
    CalibrationSlot& draft();
    void onCaptureFinished(quint64 sweepId, const Sweep& points, const QString& error);
    void stageCapturedStandard(const PendingCapture& capture, const Sweep& points);
    void applyTwoPort();
    void applyDraft();
    Sweep measureTermination(StandardIndex termination, QString* error);

    DeviceService& service_;
    SweepControl& sweeps_;
    StatusLine& status_;

    Profile profile_ = Profile::Morva;
    Solved applied_;
    CalibrationSlot lastUsable_; ///< the applied slot when it last yielded terms
    CalKit kit_ = idealKit();
    CalibrationSwitches switches_;
    PortExtension portExtension_;

    Staging staging_;
    PendingCapture pendingCapture_;

    Correction correction_;
    mutable Cached<std::pair<SameList<SweepPoint>, Correction>, Sweep> corrected_;
};
