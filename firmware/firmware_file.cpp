/*
 * Reads a file piece by piece up to a limit, and returns either the bytes or nothing plus a
 * reason.
 */
#include "firmware/firmware_file.h"

#include <QFile>

namespace {

constexpr qsizetype kMaxFileBytes = 64 * 1024 * 1024;

// Callers may pass no `error`; the result converts to an empty optional of their return type.
std::nullopt_t refuse(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> readFileStart(const QString& path, qsizetype maxBytes, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(error, file.errorString());

    // A read that fails part-way still returns what it got; the error shows in the next one.
    QByteArray bytes;
    while (bytes.size() < maxBytes) {
        const QByteArray piece = file.read(maxBytes - bytes.size());
        if (file.error() != QFile::NoError)
            return refuse(error, file.errorString());
        // No error and no bytes means the end of the file.
        if (piece.isEmpty())
            break;
        bytes.append(piece);
    }
    bytes.squeeze();
    return bytes;
}

std::optional<QByteArray> readFirmwareFile(const QString& path, QString* error)
{
    // One byte more than allowed, so that exactly 64 MiB passes and a longer file is noticed
    // without reading it all.
    std::optional<QByteArray> bytes = readFileStart(path, kMaxFileBytes + 1, error);
    if (bytes && bytes->size() > kMaxFileBytes)
        return refuse(error, "the file is too large");
    return bytes;
}
