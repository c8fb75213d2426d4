#pragma once

#include <QByteArray>
#include <QJsonDocument>

/// `object` as JSON text, laid out as `QJsonDocument::toJson` does it and just as exact, but faster on the million
/// numbers of a large calibration. Callable from any thread.
QByteArray jsonText(const QJsonObject& object, QJsonDocument::JsonFormat format);
