/*
 * Builds Intel HEX and DfuSe files in memory from lists of addressed elements, and writes files
 * into a temporary folder. HEX records take their numbers with the high byte first, DfuSe files
 * with the low byte first, hence the two helpers.
 */
#include "tests/support/firmware_files.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>

namespace {

QByteArray word(quint32 value)
{
    const char bytes[] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    return {bytes, sizeof bytes};
}

QByteArray bigEndian16(quint16 value)
{
    return QByteArray(1, char(value >> 8)) + char(value);
}

} // namespace

QByteArray firmwareBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    std::ranges::generate(bytes, [&random] { return char(random()); });
    return bytes;
}

QByteArray hexRecord(quint8 type, quint16 offset, const QByteArray& data)
{
    const QByteArray bytes = char(data.size()) + bigEndian16(offset) + char(type) + data;
    quint8 checksum = 0;
    // Makes all bytes of the record add up to 0 modulo 256: the end record 00 00 00 01 gets FF.
    for (const char byte : bytes)
        checksum -= byte;
    return ':' + (bytes + char(checksum)).toHex().toUpper() + '\n';
}

QByteArray intelHexFile(const QList<FirmwareImage::Element>& elements)
{
    constexpr int kRecordBytes = 16;
    QByteArray file;
    for (const auto& [start, data] : elements) {
        for (qsizetype i = 0; i < data.size(); i += kRecordBytes) {
            const quint32 address = start + i;
            // A data record holds only the low 16 bits of its address, so the high ones are sent
            // at the start of an element and again after each 64 KiB boundary: 0x0801 before the
            // data at 0x08010000.
            if (i == 0 || quint16(address) < kRecordBytes)
                file += hexRecord(4, 0, bigEndian16(address >> 16));
            file += hexRecord(0, address, data.mid(i, kRecordBytes));
        }
    }
    return file + hexRecord(1, 0);
}

QByteArray dfuSeFile(const QList<QList<FirmwareImage::Element>>& targets)
{
    QByteArray body;
    for (const QList<FirmwareImage::Element>& elements : targets) {
        QByteArray contents;
        for (const auto& [address, data] : elements)
            contents += word(address) + word(data.size()) + data;
        body += "Target" + QByteArray(1 + 4 + 255, 0) + word(contents.size()) + word(elements.size()) + contents;
    }
    // The size counts the 11 bytes of this prefix too (5 + 1 + 4 + 1), but not the suffix.
    return withDfuSuffix("DfuSe\x01" + word(11 + body.size()) + char(targets.size()) + body);
}

QByteArray withDfuSuffix(QByteArray body)
{
    // The last byte, 16, is the length of the suffix including the CRC.
    body += QByteArray::fromHex("ffff 11df 8304 1a01") + "UFD\x10";
    quint32 crc = 0xFFFFFFFF;
    for (const char byte : std::as_const(body)) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (crc & 1 ? 0xEDB88320 : 0);
    }
    // The CRC covers the suffix before it and, unlike zlib's, is not inverted at the end.
    return body + word(crc);
}

QString FirmwareFolder::write(const QString& name, const QByteArray& bytes) const
{
    QFile file(path(name));
    // Ends the run, so that no test goes on with a missing or partial file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("Cannot write %s", qPrintable(file.fileName()));
    return file.fileName();
}
