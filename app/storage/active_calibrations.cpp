#include "app/storage/active_calibrations.h"

#include "core/base/log.h"
#include "core/files/calibration_document.h"
#include "core/files/json_text.h"
#include "core/settings/settings_store.h"
#include "core/settings/store_keys.h"

ActiveCalibrations::ActiveCalibrations(SettingsStore& store)
    : store_(store)
{
}

std::optional<StoredCalibration> ActiveCalibrations::load(Profile profile)
{
    if (known_.contains(profile))
        return known_.value(profile);

    const QByteArray text = store_.value(storeKey::activeCalibration(profile)).toByteArray();
    if (text.isEmpty())
        return std::nullopt;

    StoredCalibration stored;
    if (QString error; !profileCalibrationFromJson(QJsonDocument::fromJson(text).object(), &stored.slot,
                                                   &stored.correction, &error, &stored.twelveTerm)) {
        logMessage(LogLevel::Warning, "Saved calibration ignored: " + error);
        unreadable_.insert(profile);
        return std::nullopt;
    }
    known_.insert(profile, stored);
    return stored;
}

void ActiveCalibrations::store(Profile profile, const std::optional<StoredCalibration>& calibration)
{
    if (unreadable_.contains(profile))
        return;
    const QString key = storeKey::activeCalibration(profile);
    if (!calibration) {
        known_.remove(profile);
        store_.remove(key);
        return;
    }
    if (known_.contains(profile) && known_.value(profile) == *calibration)
        return;

    if (QString error;
        !checkProfileCalibrationStorable(calibration->slot, calibration->correction, calibration->twelveTerm, &error)) {
        logMessage(LogLevel::Warning, "Calibration not stored: " + error);
        return;
    }
    known_.insert(profile, *calibration);
    store_.setValueLater(key, [stored = *calibration] {
        return jsonText(calibrationToJson(stored.slot, stored.correction, stored.twelveTerm), QJsonDocument::Compact);
    });
}

void ActiveCalibrations::replace(Profile profile, const std::optional<StoredCalibration>& calibration)
{
    unreadable_.remove(profile);
    store(profile, calibration);
}
