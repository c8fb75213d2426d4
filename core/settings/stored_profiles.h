#pragma once

// The profiles' settings in the settings store.

#include "core/settings/settings.h"

class SettingsStore;

/// The profile to start with.
Profile storedActiveProfile(const SettingsStore& store);

/// The record to show for a profile: its own value, else its copy among all profiles, else the family's defaults;
/// with its traces migrated and the shared values filled in. `currentLanguage` serves when the store names none.
Settings loadProfile(const SettingsStore& store, Profile profile, const QString& currentLanguage);

/// Writes the profile's own value and its copy among all profiles.
void saveProfileSettings(SettingsStore& store, Profile profile, const Settings& settings);

/// As `saveProfileSettings`, and records the profile as the active one, and the shared file prefix and folder.
void saveActiveProfile(SettingsStore& store, Profile profile, const Settings& settings);

/// Moves the one record of a store from before there were profiles into the MorvaVNA profile. Call it first.
void migrateLegacySettings(SettingsStore& store);
