/*
 * Keeps named calibrations in memory and mirrors them to one JSON file. The constructor loads that
 * file; names and document then answer from file_ alone. A change takes a copy from latest(),
 * edits it and passes it to commit, which replaces file_ after the write has succeeded. textHash_
 * tells whether the file on disk is still the one that file_ came from, and a set loadError_
 * blocks all writes.
 */
#include "core/settings/named_slots.h"

#include "core/base/error_text.h"
#include "core/base/log.h"
#include "core/files/json_text.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

QString NamedSlots::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

NamedSlots::NamedSlots(QString folder)
    : folder_(std::move(folder))
{
    // After a failed load the single-slot file is not consulted either, and the object stays
    // empty.
    if (QFile::exists(path()) && !readFile())
        return;
    QFile single(folder_ + "/cal-slot.json");
    // The older slot is taken over in memory only, and just when Morva has none; it reaches the
    // new file with the next successful commit.
    if (file_.of(Profile::Morva).isEmpty() && single.open(QIODevice::ReadOnly))
        file_.of(Profile::Morva) = parseSingleSlotFile(single.readAll());
}

QStringList NamedSlots::names(Profile profile) const
{
    return file_.of(profile).keys();
}

std::optional<QJsonObject> NamedSlots::document(Profile profile, const QString& name) const
{
    if (!file_.of(profile).contains(name))
        return std::nullopt;
    return slotDocument(file_.of(profile).value(name));
}

bool NamedSlots::save(Profile profile, const QString& name, const CalibrationSlot& slot,
                      const PortExtension& correction, const std::optional<TwelveTermCalibration>& twelveTerm,
                      QString* error)
{
    // Checked before the file is read or changed, so a refused calibration leaves no trace.
    if (!checkCalibrationStorable(slot, correction, twelveTerm, error))
        return false;
    SlotsFile changed = latest();
    changed.of(profile).insert(
        name, jsonText(calibrationToJson(slot, correction, twelveTerm), QJsonDocument::Indented).trimmed());
    if (!commit(changed, error))
        return false;
    logMessage(
        LogLevel::Info,
        QString("Saved named calibration slot '%1' for profile %2").arg(name, QString::number(profileIndex(profile))));
    return true;
}

bool NamedSlots::remove(Profile profile, const QString& name, QString* error)
{
    if (!file_.of(profile).contains(name))
        return true;
    SlotsFile changed = latest();
    changed.of(profile).remove(name);
    if (!commit(changed, error))
        return false;
    logMessage(
        LogLevel::Info,
        QString("Deleted calibration slot '%1' for profile %2").arg(name, QString::number(profileIndex(profile))));
    return true;
}

QString NamedSlots::path() const
{
    return folder_ + "/cal-slots.json";
}

bool NamedSlots::readFile()
{
    QFile file(path());
    const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // A file that cannot be opened also yields empty text, so the error must be looked at before
    // parsing.
    if (file.error() != QFileDevice::NoError) {
        refuseWrites(file.errorString(), true);
        return false;
    }
    SlotsFileError error;
    const std::optional<SlotsFile> parsed = parseSlotsFile(text, &error);
    if (!parsed) {
        refuseWrites(error.text, error.unreadable);
        return false;
    }
    file_ = *parsed;
    textHash_ = qHash(text);
    const QString backup = path() + ".legacy.json";
    // Keeps the legacy text before a commit rewrites it in the current form; an existing backup is
    // left alone. If the copy fails, the slots stay readable but cannot be changed, and the load
    // still counts as successful.
    if (file_.legacy && !QFile::exists(backup) && !QFile::copy(path(), backup))
        refuseWrites("Could not back up the legacy calibration slots.", false);
    return true;
}

/// The program may be running a second time, for another analyser: what that one has saved must not be overwritten.
SlotsFile NamedSlots::latest() const
{
    QFile file(path());
    const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    SlotsFileError error;
    // An equal hash saves parsing the file again. Otherwise the slots on disk are the base of the
    // change, and commit then brings them into file_ too.
    return qHash(text) == textHash_ ? file_ : parseSlotsFile(text, &error).value_or(file_);
}

void NamedSlots::refuseWrites(const QString& reason, bool unreadable)
{
    loadError_ = reason;
    logMessage(LogLevel::Warning, unreadable ? "Could not load calibration slots: " + reason : reason);
}

bool NamedSlots::commit(const SlotsFile& changed, QString* error)
{
    if (!loadError_.isEmpty())
        return fail(error, loadError_);
    // An empty folder would put path() at the root of the file system.
    if (folder_.isEmpty() || !QDir().mkpath(folder_))
        return fail(error, "Could not create the calibration slot directory: " + folder_);
    const QByteArray text = slotsFileText(changed);
    QSaveFile file(path());
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a short write
    // or a full disk leaves the old file intact.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return fail(error, file.errorString());
    // Memory follows the disk only now, so a failure above leaves both as they were. The new hash
    // lets the next latest() recognise this write.
    file_ = changed;
    textHash_ = qHash(text);
    return true;
}
