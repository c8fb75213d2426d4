#pragma once

// One `Settings` record as a JSON object: the form of a stored profile and of an exported settings file.

#include "core/settings/settings.h"

#include <QJsonArray>
#include <QJsonObject>

QJsonObject settingsToJson(const Settings& settings);

/// Refuses only a document without "stimulus" or "display", and then leaves `out` alone. Anything missing, mistyped or
/// absurd becomes its default or the nearest sound value, so every enumerator and index that is read is in range.
/// `out` keeps its layout when the document has none, and the slots, traces and markers beyond those of the document.
bool settingsFromJson(const QJsonObject& document, Settings* out, QString* error = nullptr);

/// Reads [frequency, value] pairs, skipping whatever is none.
QList<LimitPoint> limitPointsFromJson(const QJsonArray& pairs);
