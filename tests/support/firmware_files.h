#pragma once

// Makes firmware files as a tool chain would, sharing no code with the program's parsers.

#include "firmware/firmware_image.h"

#include <QTemporaryDir>

/// Random bytes, the same on every call.
QByteArray firmwareBytes(qsizetype size, quint32 seed = 1);

/// One line of an Intel HEX file, with its line feed.
QByteArray hexRecord(quint8 type, quint16 offset, const QByteArray& data = {});
QByteArray intelHexFile(const QList<FirmwareImage::Element>& elements);

/// One list of elements per target.
QByteArray dfuSeFile(const QList<QList<FirmwareImage::Element>>& targets);
/// Appends the DFU suffix with its CRC.
QByteArray withDfuSuffix(QByteArray body);

/// A temporary folder to put such files in.
class FirmwareFolder
{
public:
    QString path(const QString& name) const { return folder_.filePath(name); }
    /// Returns the file's path.
    QString write(const QString& name, const QByteArray& bytes) const;

private:
    QTemporaryDir folder_;
};
