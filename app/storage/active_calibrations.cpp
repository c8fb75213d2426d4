#include "app/storage/active_calibrations.h"

#include "core/base/log.h"
#include "core/files/calibration_document.h"
#include "core/files/json_text.h"
#include "core/settings/settings_store.h"
#include "core/settings/store_keys.h"

#include <QJsonArray>

namespace {

/// The document of a profile without a calibration has an empty grid, which the checks and the reader refuse. It goes
/// through them on a grid of one point that no standard fills.
constexpr double kPlaceholderHz = 1.0;

/// True when no list holds a value: the grid and the standards are empty or absent.
bool holdsNoList(const QJsonObject& document)
{
    for (const QJsonValue value : document) {
        if (value.isArray() && !value.toArray().isEmpty())
            return false;
    }
    return true;
}

/// Reads a document as `calibrationFromJson` does, and one without any list or twelve-term set as the kit and port
/// extension of a profile without a calibration.
bool readStored(QJsonObject document, StoredCalibration* stored, QString* error)
{
    if (calibrationFromJson(document, &stored->slot, &stored->correction, error, &stored->twelveTerm))
        return true;
    if (!document.value("freqs").isArray() || !holdsNoList(document) || document.contains("twelveTerm"))
        return false;

    document["freqs"] = QJsonArray{kPlaceholderHz};
    CalibrationSlot slot;
    PortExtension correction;
    if (!calibrationFromJson(document, &slot, &correction, error))
        return false;
    *stored = {};
    stored->slot.kit = slot.kit;
    stored->correction = correction;
    return true;
}

bool isStorable(StoredCalibration stored, QString* error)
{
    if (stored.slot.freqs.isEmpty())
        stored.slot.freqs = {kPlaceholderHz};
    return checkCalibrationStorable(stored.slot, stored.correction, stored.twelveTerm, error);
}

} // namespace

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
    if (QString error; !readStored(QJsonDocument::fromJson(text).object(), &stored, &error)) {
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

    if (QString error; !isStorable(*calibration, &error)) {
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
