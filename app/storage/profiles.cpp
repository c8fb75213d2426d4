/*
 * Gathers one settings record from all owners, or hands one to them, and moves it between them,
 * the store and JSON files. A change of device runs through followDevice, switchProfile and
 * applyProfile: the old profile is saved, then the new one loaded and applied with its
 * calibration. While a profile is being applied, a flag blocks both saving and switching. Import
 * and reset replace the settings within the current profile, save them, and end in
 * announceReplacedSettings.
 */
#include "app/storage/profiles.h"

#include "app/sweep/stimulus.h"
#include "app/sweep/sweep_control.h"
#include "app/ui/prompts.h"
#include "app/ui/saved_toast.h"
#include "app/ui/status_line.h"
#include "app/ui/translate.h"
#include "app/ui/user_files.h"
#include "core/base/log.h"
#include "core/device/device_service.h"
#include "core/settings/profile_store.h"
#include "core/settings/settings_document.h"
#include "core/settings/settings_store.h"
#include "core/settings/store_keys.h"
#include "core/settings/stored_profiles.h"

#include <QJsonDocument>
#include <QWidget>

namespace {

constexpr char kJsonFilter[] = "JSON (*.json)";
/// From an edit to its store, however many edits follow.
constexpr int kEditSaveDelayMs = 1000;

} // namespace

Profiles::Profiles(SettingsStore& store, const DeviceService& service, Stimulus& stimulus, SweepControl& sweeps,
                   CalibrationState& calibration, StatusLine& status, QList<SettingsOwner*> owners, QWidget* window)
    : QObject(window)
    , store_(store)
    , service_(service)
    , stimulus_(stimulus)
    , sweeps_(sweeps)
    , calibration_(calibration)
    , status_(status)
    , owners_(std::move(owners))
    , window_(window)
    , calibrations_(store)
{
    editSaveTimer_.setSingleShot(true);
    editSaveTimer_.setInterval(kEditSaveDelayMs);
    connect(&editSaveTimer_, &QTimer::timeout, this, &Profiles::saveCurrentProfile);
    connect(&calibration, &CalibrationState::edited, this, [this] {
        // A running timer is not restarted: edits at 0, 400 and 900 ms are stored together at 1000
        // ms, so a steady stream of edits cannot put the save off.
        if (!editSaveTimer_.isActive())
            editSaveTimer_.start();
    });
}

Settings Profiles::collectSettings() const
{
    Settings settings;
    for (const SettingsOwner* owner : owners_)
        owner->collectSettings(settings);
    return settings;
}

void Profiles::applySettings(const Settings& settings)
{
    for (SettingsOwner* owner : owners_)
        owner->applySettings(settings);
}

// The simulator borrows a real family's profile, chosen by its two-port mode. With no device the
// applied profile is returned, so disconnecting never causes a switch.
Profile Profiles::currentProfile() const
{
    switch (service_.isConnected() ? service_.deviceKind() : DeviceKind::None) {
    case DeviceKind::Kestel:
        return Profile::Kestel;
    case DeviceKind::Morva:
        return Profile::Morva;
    case DeviceKind::Sabrel:
        return Profile::Sabrel;
    case DeviceKind::Simulator:
        return service_.isTwoPortDemo() ? Profile::Sabrel : Profile::Morva;
    case DeviceKind::None:
        break;
    }
    return appliedProfile_;
}

void Profiles::restoreProfile()
{
    // Must come first, so that the active profile is read from a store already migrated.
    migrateLegacySettings(store_);
    applyProfile(storedActiveProfile(store_));
}

void Profiles::followDevice()
{
    if (const Profile profile = currentProfile(); profile != appliedProfile_ && !applyingSettings_)
        switchProfile(profile);
}

void Profiles::switchProfile(Profile profile)
{
    // Saves under the old appliedProfile_ while the features still hold its values; after
    // applyProfile both would belong to the new profile.
    saveCurrentProfile();
    sweeps_.clearLastSweep();
    applyProfile(profile);
    store_.setValue(storeKey::kActiveProfile, profileIndex(profile));
    logMessage(LogLevel::Info, QString("Settings profile: %1").arg(profileName(profile)));
}

void Profiles::applyProfile(Profile profile)
{
    // The current language is read here, before the owners receive the new record.
    const Settings settings = loadProfile(store_, profile, collectSettings().lang);
    // From here until the calibration is restored, the features hold a mix of two profiles. A save
    // now would write the old profile's values under the new one, so saveCurrentProfile returns at
    // once. The flag falls before settingsApplied, so receivers of that signal can save.
    applyingSettings_ = true;
    appliedProfile_ = profile;
    stimulus_.setProfile(profile);
    applySettings(settings);
    calibration_.restoreCalibration(profile, calibrations_.load(profile));
    applyingSettings_ = false;
    emit settingsApplied();
}

void Profiles::saveCurrentProfile()
{
    if (applyingSettings_)
        return;
    // This save covers the pending edit too, so the timer need not fire for it.
    editSaveTimer_.stop();
    saveActiveProfile(store_, appliedProfile_, collectSettings());
    calibrations_.store(calibration_.profile(), calibration_.profileCalibration());
}

void Profiles::storeActiveCalibration()
{
    calibrations_.replace(calibration_.profile(), calibration_.profileCalibration());
}

// Stores all the settings with the language but leaves the stored calibration alone. The profile's
// language key is written last, so it ends up as `lang` even if the collected record held another.
void Profiles::storeLanguage(const QString& lang)
{
    store_.setValue(storeKey::kLanguage, lang);
    saveProfileSettings(store_, appliedProfile_, collectSettings());
    store_.setValue(storeKey::profileLanguage(appliedProfile_), lang);
}

void Profiles::exportSettings()
{
    const QString title = translate("Export settings");
    // Taken before the dialog, during which another device may connect and bring its own profile.
    const QByteArray text = QJsonDocument(settingsToJson(collectSettings())).toJson();
    const QString path = prompts().saveFile(window_, title, "Quarlyn-settings.json", kJsonFilter);
    // A cancelled dialog gives an empty path and ends quietly; a failed write shows no toast.
    if (!path.isEmpty() && writeUserFile(window_, path, text, title))
        showSavedToast(window_, path);
}

void Profiles::importSettings()
{
    const QString title = translate("Import settings");
    // A device of another family may connect during the dialog: the file was chosen for the profile before it.
    const Profile chosenFor = appliedProfile_;
    const QString path = prompts().openFile(window_, title, kJsonFilter);
    if (path.isEmpty())
        return;
    if (appliedProfile_ != chosenFor) {
        status_.warn(kProfileChangedMeanwhile);
        return;
    }
    const std::optional<QByteArray> text = readUserFile(window_, path, title);
    if (!text)
        return;
    Settings settings;
    // Text that is not JSON, or whose top level is not an object, arrives here as an empty object.
    // Nothing has been applied yet, so an error leaves the features as they were.
    if (QString error; !settingsFromJson(QJsonDocument::fromJson(*text).object(), &settings, &error)) {
        prompts().warn(window_, title, error);
        return;
    }

    // Noted before the settings change, for announceReplacedSettings to compare with the value
    // afterwards.
    const bool calDevice = calibration_.calDevice();
    applySettings(settings);
    calibration_.recomputeCalibration();
    // Also serves as the save of the import, since storeLanguage stores the whole collected
    // record.
    storeLanguage(collectSettings().lang);
    announceReplacedSettings(calDevice);
}

void Profiles::resetCurrentProfile()
{
    // A device may connect while the question is open. The answer is about the profile that the user saw.
    const Profile asked = appliedProfile_;
    // The order matters: the profile is compared after the dialog has closed, when a switch made
    // during it can be seen.
    if (!prompts().confirm(window_, "Reset all settings", "Reset settings for this VNA profile?") ||
        appliedProfile_ != asked) {
        return;
    }

    if (sweeps_.continuous())
        sweeps_.toggleContinuous(false);
    // With an empty set of stored profiles there is nothing saved to find, so the profile's
    // defaults come back.
    const Settings defaults = profileSettings({.profiles = {}}, appliedProfile_, collectSettings());
    const bool calDevice = calibration_.calDevice();
    emit resetRequested();
    applySettings(defaults);
    calibration_.restoreCalibration(appliedProfile_, std::nullopt);
    // Replaces the stored calibration outright. The save below would leave one that cannot be used
    // in place, and the reset would not remove it.
    storeActiveCalibration();
    saveCurrentProfile();
    announceReplacedSettings(calDevice);
}

void Profiles::announceReplacedSettings(bool calDeviceBefore)
{
    emit deviceSettingsReplaced();
    emit settingsApplied();
    // The sweep on screen was measured the other way, and would stay corrected twice or not at all.
    if (calibration_.calDevice() != calDeviceBefore)
        sweeps_.sweepAfresh();
}
