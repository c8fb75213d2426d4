/*
 * Reads and writes the text of the calibration slots file while passing each slot along as raw
 * JSON text. `parseSlotsFile` outlines the file down to the slot names and picks a layout: with a
 * "profiles" member the slots are copied out unchanged, without one each is wrapped below "cal".
 * `slotsFileText` pastes such texts together again, and `slotDocument` turns one into a JSON
 * object, accepting both wrapped and bare slots.
 */
#include "core/settings/slots_file.h"

#include "core/settings/json_outline.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

constexpr int kVersion = 2;
constexpr int kSlotDepth = 3; // "profiles", the profile, the slot's name

QString profileKey(Profile profile)
{
    return QString::number(profileIndex(profile));
}

// Returns nullopt so that a reader can refuse in a single `return`. `error` is written without a
// check and must not be null.
std::nullopt_t refuse(SlotsFileError* error, const QString& text, bool unreadable = false)
{
    *error = {text, unreadable};
    return std::nullopt;
}

// Parses the text again with Qt just for its message. Where Qt finds no error, as with a top-level
// array, the fixed sentence serves.
QString whyUnreadable(const QByteArray& text)
{
    QJsonParseError error;
    QJsonDocument::fromJson(text, &error);
    return error.error != QJsonParseError::NoError ? error.errorString()
                                                   : "Calibration slot file must contain a JSON object.";
}

/// Migrating moves a calibration deeper, to below its slot's "cal". It must not make the whole file unreadable there.
bool canMigrate(const JsonOutline& calibration)
{
    // The moved calibration will sit below three names and "cal", so four levels come off the
    // permitted nesting.
    return calibration.members.contains("freqs") && outlineJson(calibration.text, 0, kMaxJsonNesting - kSlotDepth - 1);
}

/// The form in which migrated slots are kept.
QByteArray wrapped(const JsonOutline& calibration)
{
    return QByteArray("{\"cal\": ").append(calibration.text).append('}');
}

std::optional<SlotsFile> readLegacy(const JsonOutline& root, SlotsFileError* error)
{
    SlotsFile file;
    // One member that is no calibration refuses the whole file. An empty object passes as a file
    // without slots, and `legacy` then stays false.
    for (const auto& [name, slot] : root.members) {
        if (!canMigrate(slot))
            return refuse(error, "Unsupported legacy calibration slot file format.");
        file.of(Profile::Morva).insert(name, wrapped(slot));
        file.legacy = true;
    }
    return file;
}

std::optional<SlotsFile> readProfiles(const JsonOutline& profiles, SlotsFileError* error)
{
    SlotsFile file;
    for (const auto& [key, named] : profiles.members) {
        // Compares the key with each profile's index written as text, so "01" would not match 1.
        const auto profile = std::ranges::find(kProfiles, key, profileKey);
        if (profile == kProfiles.end() || !named.isObject())
            return refuse(error, "Unsupported device profile in the calibration slot file.");
        for (const auto& [name, slot] : named.members)
            file.of(*profile).insert(name, slot.text.toByteArray());
    }
    return file;
}

/// Starts a member of the object that `text` is in the middle of.
void beginMember(QByteArray& text, const QString& name, int depth)
{
    // Qt escapes the name as the only element of an array; cutting off the brackets leaves the
    // quoted string. The name a"b goes through ["a\"b"] to "a\"b".
    const QByteArray inBrackets = QJsonDocument(QJsonArray{name}).toJson(QJsonDocument::Compact);
    text.append(text.endsWith('{') ? "\n" : ",\n").append(4 * depth, ' ');
    text.append(inBrackets.sliced(1, inBrackets.size() - 2)).append(": ");
}

} // namespace

std::optional<SlotsFile> parseSlotsFile(const QByteArray& text, SlotsFileError* error)
{
    const std::optional<JsonOutline> root = outlineJson(text, kSlotDepth);
    if (!root || !root->isObject())
        return refuse(error, whyUnreadable(text), true);
    const auto profiles = root->members.find("profiles");
    if (profiles == root->members.end())
        return readLegacy(*root, error);
    if (!profiles->second.isObject() || root->value("version").toInt() != kVersion)
        return refuse(error, "Unsupported calibration slot file format.");
    return readProfiles(profiles->second, error);
}

// Slot texts go in verbatim, so each must be a complete JSON value. Profiles without slots are
// left out, which the reader accepts.
QByteArray slotsFileText(const SlotsFile& file)
{
    QByteArray text = "{";
    beginMember(text, "profiles", 1);
    text.append('{');
    for (const Profile profile : kProfiles) {
        if (file.of(profile).isEmpty())
            continue;
        beginMember(text, profileKey(profile), 2);
        text.append('{');
        for (const auto& [name, slot] : file.of(profile).asKeyValueRange()) {
            beginMember(text, name, kSlotDepth);
            text.append(slot);
        }
        text.append("\n        }");
    }
    text.append("\n    }");
    beginMember(text, "version", 1);
    text.append(QByteArray::number(kVersion)).append("\n}\n");
    return text;
}

SlotTexts parseSingleSlotFile(const QByteArray& text)
{
    const std::optional<JsonOutline> root = outlineJson(text, 1);
    if (!root || !canMigrate(*root))
        return {};
    return {{root->value("name").toString("Imported"), wrapped(*root)}};
}

QJsonObject slotDocument(const QByteArray& slotText)
{
    const QJsonObject stored = QJsonDocument::fromJson(slotText).object();
    // A slot without a "cal" object is taken to be the calibration itself.
    return stored["cal"].toObject(stored);
}
