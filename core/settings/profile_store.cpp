/*
 * Converts the settings of all profiles to and from one JSON document, and answers what a profile
 * holds. Records are stored under the profile's number, and the language, prefix and auto-save
 * folder are overlaid from the current settings when a profile is fetched. Reading falls back step
 * by step, from the versioned form to a single settings document and then to the fallback, so a
 * store always results.
 */
#include "core/settings/profile_store.h"

#include "core/settings/settings_document.h"

#include <QJsonDocument>

namespace {

// Written to new documents, and the lowest version read as a document of several profiles.
constexpr int kVersion = 2;

Settings withSharedValues(Settings settings, const Settings& source)
{
    settings.lang = source.lang;
    settings.prefix = source.prefix;
    settings.autoSaveDir = source.autoSaveDir;
    return settings;
}

ProfileStore readProfiles(const QJsonObject& document)
{
    ProfileStore store{profileFromIndex(document["active"].toInt(profileIndex(Profile::Morva))), {}};
    const QJsonObject members = document["profiles"].toObject();
    for (auto member = members.begin(); member != members.end(); ++member) {
        bool isNumber = false;
        const int index = member.key().toInt(&isNumber);
        const Profile profile = profileFromIndex(index);
        Settings settings = defaultSettings(profile);
        // profileFromIndex clamps, so key "7" would land on Sabrel and "abc", which converts to 0,
        // on Kestel. Comparing the index and testing isNumber keeps such keys from replacing a
        // real record.
        if (isNumber && index == profileIndex(profile) && settingsFromJson(member->toObject(), &settings))
            store.profiles.insert(profile, settings);
    }
    if (store.profiles.isEmpty())
        return {};
    // The active profile must have a record; failing that, the one with the lowest number takes
    // over.
    if (!store.profiles.contains(store.active))
        store.active = store.profiles.firstKey();
    return store;
}

} // namespace

void ProfileStore::set(Profile profile, const Settings& settings)
{
    profiles.insert(profile, settings);
    active = profile;
}

void ProfileStore::reset(Profile profile, const Settings& keep)
{
    set(profile, withSharedValues(defaultSettings(profile), keep));
}

Settings profileSettings(const ProfileStore& store, Profile profile, const Settings& current)
{
    // Looking up a profile that has no record does not create one.
    return withSharedValues(store.profiles.value(profile, defaultSettings(profile)), current);
}

Settings activeProfileSettings(const ProfileStore& store, const Settings& current)
{
    return profileSettings(store, store.active, current);
}

QByteArray profileStoreToJson(const ProfileStore& store)
{
    QJsonObject members;
    for (const auto& [profile, settings] : store.profiles.asKeyValueRange())
        members.insert(QString::number(profileIndex(profile)), settingsToJson(settings));
    const QJsonObject document{{"version", kVersion}, {"active", profileIndex(store.active)}, {"profiles", members}};
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

ProfileStore profileStoreFromJson(const QByteArray& text, const Settings& fallback)
{
    if (text.isEmpty())
        return {};
    // Malformed text gives an empty object, whose version reads as 0, so it goes on to the older
    // form below.
    const QJsonObject document = QJsonDocument::fromJson(text).object();
    if (document["version"].toInt() >= kVersion && document["profiles"].isObject())
        return readProfiles(document);

    ProfileStore store;
    Settings& only = store.profiles[Profile::Morva];
    // A fallback without sweep points counts as unset and is not used.
    if (!settingsFromJson(document, &only) && fallback.points > 0)
        only = fallback;
    return store;
}
