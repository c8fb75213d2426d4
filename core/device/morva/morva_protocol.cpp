#include "core/device/morva/morva_protocol.h"

#include "core/base/error_text.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace morva {
namespace {

constexpr int kResyncBytes = 8;
constexpr int kKnownVariant = 2;
constexpr int kBootloaderFirmwareMajor = 255;
constexpr double kFullRangeLimitHz = 6.3e9;
constexpr double kFrequencyLimitHz = 0x1p63;

struct Model
{
    QString name;
    int maxPoints = 1024;
    double maxHz = 3e9;
};

Model modelOf(const Identity& identity)
{
    if (identity.variant != kKnownVariant)
        return {QString("Unknown device (variant %1)").arg(identity.variant)};
    if (identity.firmwareMajor == kBootloaderFirmwareMajor)
        return {"MorvaVNA in DFU/bootloader mode", 0, 0.0};
    switch (identity.hardwareRevision) {
    case 2:
        return identity.firmwareMajor == 2 ? Model{"MorvaVNA", 65535, 9e9} : Model{"KestelVNA Orlo Mira"};
    case 3:
        return {"KestelVNA Orlo Brava"};
    case 4:
        return {"KestelVNA Orlo Zenit", 65535, 4.4e9};
    default:
        return {QString("KestelVNA Orlo (hw rev %1)").arg(identity.hardwareRevision)};
    }
}

bool isRegisterWrite(Opcode opcode)
{
    return opcode >= Opcode::Write1 && opcode <= Opcode::Write8;
}

quint8 checksum(const char* record)
{
    quint8 sum = 0x46;
    for (int i = 0; i < kRecordBytes - 1; ++i)
        sum ^= quint8(2 * sum + 1) ^ quint8(record[i]);
    return sum;
}

bool isIntact(const char* record)
{
    return quint8(record[kRecordBytes - 1]) == checksum(record);
}

Complex waveAt(const char* bytes)
{
    return {double(qFromLittleEndian<qint32>(bytes)), double(qFromLittleEndian<qint32>(bytes + 4))};
}

/// The reference, reflected and transmitted waves, the frequency index, five spare bytes and the check byte.
Record decodeRecord(const char* bytes)
{
    Record record;
    record.checkByte = quint8(bytes[kRecordBytes - 1]);
    record.index = qFromLittleEndian<quint16>(bytes + 24);
    const Complex reference = waveAt(bytes);
    if (!isIntact(bytes)) {
        record.fault = Record::Fault::Checksum;
    } else if (reference == Complex()) {
        record.fault = Record::Fault::ZeroReference;
    } else {
        record.s11 = waveAt(bytes + 8) / reference;
        record.s21 = waveAt(bytes + 16) / reference;
    }
    return record;
}

} // namespace

QByteArray resyncFrame()
{
    return QByteArray(kResyncBytes, char(Opcode::Nop));
}

QByteArray indicateFrame()
{
    return QByteArray(1, char(Opcode::Indicate));
}

QByteArray frame(Opcode opcode, Register reg, quint64 value)
{
    QByteArray bytes;
    bytes.append(char(opcode)).append(char(reg));
    if (isRegisterWrite(opcode)) {
        for (int i = 0; i < valueBytes(opcode); ++i)
            bytes.append(char(value >> (8 * i)));
    } else if (opcode == Opcode::ReadFifo || opcode == Opcode::WriteFifo) {
        bytes.append(char(value));
    }
    return bytes;
}

int valueBytes(Opcode opcode)
{
    return 1 << (quint8(opcode) & 0x03);
}

bool checkWrite(const QByteArray& frame, QString* error)
{
    const auto byte = [&frame](int index) { return index < frame.size() ? quint8(frame[index]) : quint8(0); };
    const auto opcode = Opcode(byte(0));
    const auto reg = Register(byte(1));
    const bool bootloaderRegister =
        reg >= Register::FlashAddress && reg <= Register::Restart && reg != Register::Screen;
    const bool protectedMode = reg == Register::Mode && Mode(byte(2)) == Mode::Protected;
    if (opcode == Opcode::WriteFifo || (isRegisterWrite(opcode) && (bootloaderRegister || protectedMode)))
        return fail(error, QString("Refusing to write protected register 0x%1.").arg(byte(1), 0, 16));
    return true;
}

VnaInfo describe(const Identity& identity)
{
    const Model model = modelOf(identity);
    VnaInfo info;
    info.name = model.name;
    info.fwMajor = identity.firmwareMajor;
    info.fwMinor = identity.firmwareMinor;
    info.maxPoints = model.maxPoints;
    info.maxHz = model.maxHz;
    info.fullRangeMaxHz = std::min(model.maxHz, kFullRangeLimitHz);
    info.hwRevision = identity.variant;
    info.hwId = identity.hardwareRevision;
    info.protocol = identity.protocol;
    info.valid = true;
    return info;
}

std::optional<Grid> planGrid(double startHz, double stopHz, int points, int maxPoints, QString* error)
{
    const bool ordered = startHz >= 0.0 && startHz <= stopHz && stopHz < kFrequencyLimitHz; // false for NaN
    if (!ordered) {
        fail(error, "Invalid MorvaVNA sweep range.");
        return std::nullopt;
    }
    const int count = std::clamp(points, 2, std::max(maxPoints, 2));
    const qint64 firstHz = std::llround(startHz);
    const double stepHz = std::round(double(std::llround(stopHz) - firstHz) / (count - 1));
    if (startHz != stopHz && stepHz < 1.0) {
        fail(error, "Sweep span is too narrow for this point count on MorvaVNA.");
        return std::nullopt;
    }
    return Grid{quint64(firstHz), quint64(stepHz), count};
}

QList<Record> RecordStream::feed(const QByteArray& bytes)
{
    QByteArray all = incomplete_ + bytes;
    // A kept record that does not check, completed by bytes that begin a record that does, lost its rest on the way:
    // the reply started on a record boundary.
    if (!incomplete_.isEmpty() && bytes.size() >= kRecordBytes && !isIntact(all.constData()) &&
        isIntact(bytes.constData()))
        all = bytes;
    QList<Record> records;
    records.reserve(all.size() / kRecordBytes);
    qsizetype offset = 0;
    for (; offset + kRecordBytes <= all.size(); offset += kRecordBytes)
        records.append(decodeRecord(all.constData() + offset));
    incomplete_ = all.sliced(offset);
    return records;
}

void RecordStream::restart()
{
    incomplete_.clear();
}

} // namespace morva
