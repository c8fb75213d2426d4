#pragma once

#include "app/storage/active_calibrations.h"
#include "core/settings/profile.h"

#include <QList>
#include <QObject>
#include <QTimer>

class DeviceService;
class SettingsOwner;
class StatusLine;
class Stimulus;
class SweepControl;

/// Keeps one set of settings and one calibration per device family, and moves them between the features and the
/// settings store or a file.
class Profiles : public QObject
{
    Q_OBJECT

public:
    /// A record is applied to `owners` in their order.
    Profiles(SettingsStore& store, const DeviceService& service, Stimulus& stimulus, SweepControl& sweeps,
             CalibrationState& calibration, StatusLine& status, QList<SettingsOwner*> owners, QWidget* window);

    /// The profile whose settings and calibration the features hold.
    Profile appliedProfile() const { return appliedProfile_; }

    /// What the features hold now.
    Settings collectSettings() const;

    /// Applies the profile that was in use last; once, at start.
    void restoreProfile();

    /// Switches to the profile of the connected device, unless it is applied already.
    void followDevice();

    /// Stores the settings and the calibration as the applied profile's. A stored calibration that cannot be used
    /// stays as it is until the user has set a kit, a port extension or a calibration in its place.
    void saveCurrentProfile();
    /// Stores the calibration alone, as the user's choice: it replaces one that cannot be used.
    void storeActiveCalibration();
    /// Stores the user's choice of language.
    void storeLanguage(const QString& lang);

    // Each of these asks the user first.
    void exportSettings();
    void importSettings();
    void resetCurrentProfile();

signals:
    /// A whole record has reached every owner: of a profile, a file or the defaults.
    void settingsApplied();
    /// A file or the defaults have changed the settings under a device that may be connected.
    void deviceSettingsReplaced();
    /// The user has reset the profile: what no record holds returns to its initial state too. The defaults follow.
    void resetRequested();

private:
    Profile currentProfile() const;
    void switchProfile(Profile profile);
    void applyProfile(Profile profile);
    void applySettings(const Settings& settings);
    void announceReplacedSettings(bool calDeviceBefore);

    SettingsStore& store_;
    const DeviceService& service_;
    Stimulus& stimulus_;
    SweepControl& sweeps_;
    CalibrationState& calibration_;
    StatusLine& status_;
    const QList<SettingsOwner*> owners_;
    QWidget* window_;

    ActiveCalibrations calibrations_;
    QTimer editSaveTimer_; ///< stores an edit of the kit or the port extension, which no session save looks for
    Profile appliedProfile_ = Profile::Morva;
    /// The features hold no whole profile, before the first one and during a switch: there is nothing to save then.
    bool applyingSettings_ = true;
};
