#pragma once

// The settings of all profiles together, and their JSON text.

#include "core/settings/settings.h"

#include <QByteArray>
#include <QMap>

struct ProfileStore
{
    Profile active = Profile::Morva;
    QMap<Profile, Settings> profiles{{Profile::Morva, defaultSettings()}}; ///< only those that have been stored

    /// Stores the record and makes its profile the active one.
    void set(Profile profile, const Settings& settings);

    /// Sets the family's defaults, with the values that all profiles share taken from `keep`.
    void reset(Profile profile, const Settings& keep);

    bool operator==(const ProfileStore&) const = default;
};

/// The stored record or the family's defaults, with the language, file prefix and auto-save folder of `current`.
Settings profileSettings(const ProfileStore& store, Profile profile, const Settings& current);
Settings activeProfileSettings(const ProfileStore& store, const Settings& current);

QByteArray profileStoreToJson(const ProfileStore& store);

/// Never fails. A single settings document, the older form, becomes the MorvaVNA profile; text that is neither form
/// gives that profile `fallback`.
ProfileStore profileStoreFromJson(const QByteArray& text, const Settings& fallback);
