#pragma once

#include <QList>
#include <QObject>

class CalibrationState;
class DeviceService;
class SettingsOwner;
class SettingsStore;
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
             CalibrationState& calibration, QList<SettingsOwner*> owners, QWidget* window);

    /// Switches to the profile of the connected device, unless it is applied already.
    void followDevice();

    /// Stores the calibration with the applied profile.
    void storeActiveCalibration();
    /// Stores the user's choice of language.
    void storeLanguage(const QString& lang);

signals:
    /// A whole record has reached every owner: of a profile, a file or the defaults.
    void settingsApplied();
    /// A file or the defaults have changed the settings under a device that may be connected.
    void deviceSettingsReplaced();
    /// The user has reset the profile: what no record holds returns to its initial state too. The defaults follow.
    void resetRequested();
};
