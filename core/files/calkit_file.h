#pragma once

// Calibration kits in SabrelVNA's ".calkit" JSON format.

#include "core/calibration/cal_kit.h"

#include <QString>

class QJsonObject;

/// Reads a kit document. One with separate male and female standards sets `hasVariants` and fills `maleKit` and
/// `femaleKit`; any other fills `kit`. Every output may be null, and a failure writes no kit.
bool readCalkit(const QString& text, CalKit* kit, CalKit* maleKit = nullptr, CalKit* femaleKit = nullptr,
                bool* hasVariants = nullptr, QString* error = nullptr);

/// A kit from the "params" objects of its four standards. What is missing or of the wrong type stays ideal.
CalKit kitFromCalkitJson(const QJsonObject& openParams, const QJsonObject& shortParams, const QJsonObject& loadParams,
                         const QJsonObject& thruParams, const QString& name);

/// The document for `kit`, to be written as UTF-8.
QString calkitToJson(const CalKit& kit);
