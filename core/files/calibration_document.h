#pragma once

// One calibration as a JSON object: what the settings store, the named slots and an exported slot file hold.
// The functions touch only their arguments, so a worker thread may call them on its own copies of the records.

#include "core/calibration/calibration_slot.h"
#include "core/calibration/port_extension.h"
#include "core/calibration/solt.h"

#include <QJsonObject>

#include <optional>

/// True when the document of this calibration could be read back. Ask before saving one: `calibrationToJson` checks
/// nothing, and JSON cannot hold a value that is not finite ("Invalid complex coefficient in calibration slot.").
bool checkCalibrationStorable(const CalibrationSlot& slot, const PortExtension& correction,
                              const std::optional<TwelveTermCalibration>& twelveTerm, QString* error = nullptr);

/// The whole document. A large one is turned into text fastest by `jsonText`.
QJsonObject calibrationToJson(const CalibrationSlot& slot, const PortExtension& correction,
                              const std::optional<TwelveTermCalibration>& twelveTerm);

/// Reads a document; a refused one leaves every target as it was. A correction outside `PortExtension::isWithinLimits`
/// is refused like a broken list, and `checkCalibrationStorable` refuses to save one. A document without a twelve-term
/// set empties `twelveTerm`, and with a null `twelveTerm` the document's set is not looked at.
bool calibrationFromJson(const QJsonObject& document, CalibrationSlot* slot, PortExtension* correction,
                         QString* error = nullptr, std::optional<TwelveTermCalibration>* twelveTerm = nullptr);

/// A profile without a calibration keeps its kit and correction in a document with an empty grid, no standard and no
/// twelve-term set. These two take such a document as well as any other: read, it gives a slot with no frequencies.
bool checkProfileCalibrationStorable(const CalibrationSlot& slot, const PortExtension& correction,
                                     const std::optional<TwelveTermCalibration>& twelveTerm, QString* error = nullptr);
bool profileCalibrationFromJson(const QJsonObject& document, CalibrationSlot* slot, PortExtension* correction,
                                QString* error = nullptr, std::optional<TwelveTermCalibration>* twelveTerm = nullptr);
