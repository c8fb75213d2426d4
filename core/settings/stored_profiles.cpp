/*
 * Loads and saves settings records through `SettingsStore`, keeping each saved profile twice:
 * under a key of its own and inside one joint document. Loading starts from the joint copy, reads
 * the own value over it, migrates the traces and then fills in the shared values.
 * `migrateLegacySettings` must run before the first save of the Morva profile, because the
 * presence of that profile's own key marks the migration as done.
 */
#include "core/settings/stored_profiles.h"

#include "core/base/log.h"
#include "core/settings/profile_store.h"
#include "core/settings/settings_document.h"
#include "core/settings/settings_store.h"
#include "core/settings/store_keys.h"

#include <QJsonDocument>

#include <algorithm>

namespace {

// A missing key or broken text gives an empty object, which `settingsFromJson` refuses, so callers
// keep the record they had.
QJsonObject storedDocument(const SettingsStore& store, const QString& key)
{
    return QJsonDocument::fromJson(store.value(key).toByteArray()).object();
}

ProfileStore storedProfiles(const SettingsStore& store)
{
    return profileStoreFromJson(store.value(storeKey::kProfileStore).toByteArray(), defaultSettings());
}

/// Before there were layouts, the number of charts and one arrangement for each number decided.
int legacyLayout(const SettingsStore& store, const Settings& settings)
{
    // Counts the charts in use. Two give layout 2 when the stored arrangement is 1, else layout 1.
    // Three give 3 to 6: a stored 9 is clamped to 3 and gives 6.
    switch (kChartSlotCount - std::ranges::count(settings.slotArr, ChartKind::Empty)) {
    case 2:
        return store.value(storeKey::kLegacyLayout2).toInt() == 1 ? 2 : 1;
    case 3:
        return 3 + std::clamp(store.value(storeKey::kLegacyLayout3).toInt(), 0, 3);
    case 4:
        return 7;
    default:
        return 0;
    }
}

} // namespace

Profile storedActiveProfile(const SettingsStore& store)
{
    return profileFromIndex(store.value(storeKey::kActiveProfile, profileIndex(storedProfiles(store).active)).toInt());
}

Settings loadProfile(const SettingsStore& store, Profile profile, const QString& currentLanguage)
{
    Settings settings = storedProfiles(store).profiles.value(profile, defaultSettings(profile));
    // A refused own value leaves the joint copy standing. An accepted one gets defaults for what
    // it lacks, not the joint copy's values, except for layout, slots, traces and markers.
    const bool hasOwnValue = settingsFromJson(storedDocument(store, storeKey::profileSettings(profile)), &settings);
    // The migration stands first in the condition because it must run for either source; the own
    // value only decides about the log line.
    if (migrateTraceDefaults(&settings, profile) && hasOwnValue) {
        logMessage(LogLevel::Info,
                   QString("Trace defaults moved to the current set for profile %1").arg(profileIndex(profile)));
    }
    // The record's language is always replaced, whereas its prefix and folder stay when the store
    // has no shared ones.
    settings.lang = store.value(storeKey::kLanguage, currentLanguage).toString();
    settings.prefix = store.value(storeKey::kFilePrefix, settings.prefix).toString();
    settings.autoSaveDir = store.value(storeKey::kAutoSaveDir, settings.autoSaveDir).toString();
    return settings;
}

void saveProfileSettings(SettingsStore& store, Profile profile, const Settings& settings)
{
    store.setValue(storeKey::profileSettings(profile),
                   QJsonDocument(settingsToJson(settings)).toJson(QJsonDocument::Compact));
    // Read back first, so that saving one profile keeps the others in the joint document.
    ProfileStore profiles = storedProfiles(store);
    profiles.set(profile, settings);
    store.setValue(storeKey::kProfileStore, profileStoreToJson(profiles));
}

void saveActiveProfile(SettingsStore& store, Profile profile, const Settings& settings)
{
    saveProfileSettings(store, profile, settings);
    store.setValue(storeKey::kActiveProfile, profileIndex(profile));
    store.setValue(storeKey::kFilePrefix, settings.prefix);
    store.setValue(storeKey::kAutoSaveDir, settings.autoSaveDir);
}

void migrateLegacySettings(SettingsStore& store)
{
    if (store.contains(storeKey::profileSettings(Profile::Morva)))
        return;
    const QJsonObject document = storedDocument(store, storeKey::kLegacySettings);
    Settings settings;
    if (!settingsFromJson(document, &settings))
        return;
    if (!document["display"].toObject().contains("layout"))
        settings.layout = legacyLayout(store, settings);
    saveProfileSettings(store, Profile::Morva, settings);
    store.remove(storeKey::kLegacySettings);
    logMessage(LogLevel::Info, "Migrated legacy settings into the MorvaVNA profile");
}
