/*
 * Keeps each profile's calibration in step between memory and the settings store. load reads and
 * checks a document once and remembers it in known_, or marks the profile in unusable_ if the
 * document is refused. store and replace both end in write, which skips unchanged values, refuses
 * what could not be read back and first sets an unusable document aside. The three containers must
 * change together with the store, because write decides from them what may be overwritten.
 */
#include "app/storage/active_calibrations.h"

#include "core/base/log.h"
#include "core/calibration/one_port.h"
#include "core/files/calibration_document.h"
#include "core/files/json_text.h"
#include "core/settings/settings_store.h"
#include "core/settings/store_keys.h"

#include <QDir>

namespace {

/// A document of an earlier version that its limits let through, such as a thru of 2e-6 at one point.
bool givesTerms(const StoredCalibration& stored)
{
    // An empty grid carries only kit and port extension, so there are no terms to ask for, and a
    // twelve-term result already is a set of terms. Only the remaining case has to be computed to
    // find out.
    return stored.slot.freqs.isEmpty() || stored.twelveTerm || computeOnePortCalibration(stored.slot).valid;
}

} // namespace

ActiveCalibrations::ActiveCalibrations(SettingsStore& store)
    : store_(store)
{
}

// A refused profile does not enter known_, so each further load reads, checks and logs its
// document again.
std::optional<StoredCalibration> ActiveCalibrations::load(Profile profile)
{
    if (known_.contains(profile))
        return known_.value(profile);

    const QByteArray text = store_.value(storeKey::activeCalibration(profile)).toByteArray();
    if (text.isEmpty())
        return std::nullopt;

    StoredCalibration stored;
    QString error;
    // Text that is not JSON gives a null document, whose object() is empty, so damaged text is
    // left to the same check as a document with wrong contents.
    if (!profileCalibrationFromJson(QJsonDocument::fromJson(text).object(), &stored.slot, &stored.correction, &error,
                                    &stored.twelveTerm)) {
        logMessage(LogLevel::Warning, "Saved calibration ignored: " + error);
        unusable_.insert(profile);
        return std::nullopt;
    }
    if (!givesTerms(stored)) {
        logMessage(LogLevel::Warning,
                   "Saved calibration ignored: Its measured standards give no usable error terms. It is kept in the "
                   "settings until another takes its place.");
        unusable_.insert(profile);
        return std::nullopt;
    }
    known_.insert(profile, stored);
    return stored;
}

void ActiveCalibrations::store(Profile profile, const std::optional<StoredCalibration>& calibration)
{
    // Restored, the unusable document gave no calibration, the ideal kit and no port extension.
    if (unusable_.contains(profile) && !calibration)
        return;
    write(profile, calibration);
}

// Unlike store, this lets an empty calibration displace an unusable document, because here
// clearing is the user's wish and not just the state left by a failed load.
void ActiveCalibrations::replace(Profile profile, const std::optional<StoredCalibration>& calibration)
{
    write(profile, calibration);
}

void ActiveCalibrations::write(Profile profile, const std::optional<StoredCalibration>& calibration)
{
    const QString key = storeKey::activeCalibration(profile);
    // Spares turning many megabytes into text again when nothing has changed. A removal is not
    // compared and goes on.
    if (calibration && known_.contains(profile) && known_.value(profile) == *calibration)
        return;
    // Checked before setAside, so that a calibration which cannot be stored does not cause the old
    // document to be copied and given up.
    if (QString error; calibration && !checkProfileCalibrationStorable(calibration->slot, calibration->correction,
                                                                       calibration->twelveTerm, &error)) {
        logMessage(LogLevel::Warning, "Calibration not stored: " + error);
        return;
    }
    if (unusable_.contains(profile) && !setAside(profile))
        return;

    if (!calibration) {
        known_.remove(profile);
        store_.remove(key);
        return;
    }
    // known_ is updated at once although the text is made later, so a load in between returns the
    // new value and not the old document.
    known_.insert(profile, *calibration);
    // The lambda owns a copy, since it runs after this call has returned, when the caller's
    // calibration may be gone. It must not touch known_ either, as it runs on another thread.
    store_.setValueLater(key, [stored = *calibration] {
        return jsonText(calibrationToJson(stored.slot, stored.correction, stored.twelveTerm), QJsonDocument::Compact);
    });
}

/// Keeps the unusable document where the user can find it, before it is overwritten.
bool ActiveCalibrations::setAside(Profile profile)
{
    // Returns true only when the copy exists, and write goes no further otherwise. The failure is
    // logged once per profile, as write may be called again and again with the same outcome; a
    // later success clears both marks.
    const QString name = profileName(profile);
    QString error;
    const QString path =
        store_.copyToNewFile(storeKey::activeCalibration(profile), "unusable-calibration-" + name, &error);
    if (path.isEmpty()) {
        if (!copyFailed_.contains(profile))
            logMessage(LogLevel::Error,
                       QString("The saved %1 calibration that could not be used stays in the settings, "
                               "and the %1 calibration, kit and port extension are not stored until "
                               "a copy of it can be written: %2")
                           .arg(name, error));
        copyFailed_.insert(profile);
        return false;
    }
    logMessage(LogLevel::Warning,
               QString("The saved %1 calibration that could not be used was copied to %2, and is replaced now")
                   .arg(name, QDir::toNativeSeparators(path)));
    unusable_.remove(profile);
    copyFailed_.remove(profile);
    return true;
}
