#pragma once

#include "core/files/calibration_document.h"
#include "core/settings/slots_file.h"

#include <QStringList>

/// The calibrations that the user keeps under names, per profile, in "cal-slots.json". Every change writes the file at
/// once, whole or not at all, and one that fails changes nothing. A file that could not be read is never overwritten.
/// Copies are cheap, so a large save can run on a copy in another thread.
class NamedSlots
{
public:
    /// The per-user application data folder.
    static QString defaultFolder();

    /// Reads the file, or those of earlier versions, and logs a warning when it cannot.
    explicit NamedSlots(QString folder = defaultFolder());

    /// In ascending order of their UTF-16 code units. Touches neither the disk nor a calibration.
    QStringList names(Profile profile) const;

    /// The slot's document, for `calibrationFromJson`; none when there is no such slot.
    std::optional<QJsonObject> document(Profile profile, const QString& name) const;

    /// Replaces any slot of that name, and logs it. Refuses a calibration that could not be recalled.
    bool save(Profile profile, const QString& name, const CalibrationSlot& slot, const PortExtension& correction,
              const std::optional<TwelveTermCalibration>& twelveTerm, QString* error = nullptr);

    /// Deletes the slot, and logs it. Deleting one that is not there does nothing and succeeds.
    bool remove(Profile profile, const QString& name, QString* error = nullptr);

private:
    QString path() const;
    bool readFile();
    SlotsFile latest() const;
    void refuseWrites(const QString& reason, bool unreadable);
    bool commit(const SlotsFile& changed, QString* error);

    QString folder_;
    SlotsFile file_;
    size_t textHash_ = 0; ///< of the file as last read or written
    QString loadError_;   ///< once set, the answer to every change
};
