#pragma once

// Reads firmware files. A read error fails the call, so that a short image is never taken for the whole.

#include <QByteArray>
#include <QString>

#include <optional>

/// The first `maxBytes` of a file, or all of a shorter one.
std::optional<QByteArray> readFileStart(const QString& path, qsizetype maxBytes, QString* error = nullptr);

/// The whole file, unless it exceeds 64 MiB.
std::optional<QByteArray> readFirmwareFile(const QString& path, QString* error = nullptr);
