#include "core/device/morva/morva_protocol.h"

#include "core/base/error_text.h"

#include <QtEndian>

#include <algorithm>
#include <array>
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

constexpr int kIndexOffset = 24;

int indexAt(const char* record)
{
    return qFromLittleEndian<quint16>(record + kIndexOffset);
}

// Each step of the check byte's fold is affine over the bits: c ↦ T(c) ⊕ 1 ⊕ b with T(c) = c ⊕ (c << 1). So the
// check byte is the fold of 31 zero bytes, 0x3D, xor the sum of T^(30-i)(b_i), and that sum slides along the stream
// one byte at a time.
constexpr quint8 kZeroFold = 0x3D;

constexpr quint8 step(quint8 c)
{
    return quint8(c ^ (c << 1));
}

constexpr std::array<quint8, 256> kOutgoing = [] {
    std::array<quint8, 256> table{};
    for (int b = 0; b < 256; ++b) {
        quint8 c = quint8(b);
        for (int i = 0; i < kRecordBytes - 1; ++i)
            c = step(c);
        table[b] = c;
    }
    return table;
}();

/// The sum for the record that starts at `record`.
quint8 foldOf(const char* record)
{
    quint8 sum = 0;
    for (int i = 0; i < kRecordBytes - 1; ++i)
        sum = quint8(step(sum) ^ quint8(record[i]));
    return sum;
}

/// The sum one byte further on than that for `record`.
quint8 slideFold(quint8 sum, const char* record)
{
    return quint8(step(sum) ^ kOutgoing[quint8(record[0])] ^ quint8(record[kRecordBytes - 1]));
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
    record.index = indexAt(bytes);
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

RecordStream::RecordStream(int points)
    : points_(points)
{
}

int RecordStream::following(int index) const
{
    return index + 1 == points_ ? 0 : index + 1;
}

QList<Record> RecordStream::feed(const QByteArray& bytes)
{
    received_ += bytes.size();
    buffer_ += bytes;
    QList<Record> out;
    out.reserve(buffer_.size() / kRecordBytes + pending_.size());
    qsizetype at = 0;
    while (at + kRecordBytes <= buffer_.size()) {
        if (searching_ && !findAlignment(at))
            break;
        const Record record = decodeRecord(buffer_.constData() + at);
        if (record.fault == Record::Fault::Checksum) {
            out.append(record);
            dropPending(out);
            previous_.reset();
            searching_ = true;
            ++at;
            continue;
        }
        at += kRecordBytes;
        if (previous_ && record.index == following(*previous_) && pending_.isEmpty()) {
            // The usual case: the next record in the device's order.
            out.append(record);
            previous_ = record.index;
            previousConfirmed_ = true;
            anchor_ = Anchor{record.index, received_ - buffer_.size() + at};
        } else {
            accept(record, at, out);
        }
    }
    // Whether the bytes still to come begin a record is known only once the line is quiet.
    misaligned_ |= searching_;
    buffer_ = buffer_.sliced(at);
    return out;
}

int RecordStream::bytesFor(int records) const
{
    return records * kRecordBytes - (searching_ ? 0 : int(buffer_.size()));
}

QList<Record> RecordStream::restart()
{
    QList<Record> out;
    if (!buffer_.isEmpty()) {
        // What arrived ends with a whole record, which is kept to be confirmed by the next one.
        const bool wasSearching = std::exchange(searching_, false);
        dropPending(out);
        previous_.reset();
        anchor_.reset();
        const char* last = buffer_.constData() + buffer_.size() - kRecordBytes;
        if (wasSearching && buffer_.size() >= kRecordBytes && isIntact(last))
            accept(decodeRecord(last), buffer_.size(), out);
        buffer_.clear();
    }
    misaligned_ = false;
    return out;
}

/// Scans from `at` for a record that the next one confirms. False when the bytes so far cannot tell; `at` is then
/// where to go on.
bool RecordStream::findAlignment(qsizetype& at)
{
    const char* data = buffer_.constData();
    const qsizetype size = buffer_.size();
    for (quint8 fold = foldOf(data + at);; fold = slideFold(fold, data + at++)) {
        if (quint8(fold ^ kZeroFold) == quint8(data[at + kRecordBytes - 1])) {
            const Verdict verdict = confirmsAt(at);
            if (verdict == Verdict::Undecided)
                return false;
            if (verdict == Verdict::Confirmed) {
                searching_ = false;
                // Unless the records in between account for every byte, some were lost or gained.
                const qint64 position = received_ - size + at;
                misaligned_ |=
                    !anchor_ ||
                    position != anchor_->end + qint64(kRecordBytes) *
                                                   ((indexAt(data + at) - anchor_->index - 1 + std::max(points_, 1)) %
                                                    std::max(points_, 1));
                return true;
            }
        }
        if (at + kRecordBytes >= size) {
            ++at;
            return false;
        }
    }
}

RecordStream::Verdict RecordStream::confirmsAt(qsizetype at) const
{
    const char* data = buffer_.constData();
    const int index = indexAt(data + at);
    for (qsizetype next = at + kRecordBytes;; next += kRecordBytes) {
        if (next + kRecordBytes > buffer_.size())
            return Verdict::Undecided;
        if (!isIntact(data + next))
            return Verdict::Refuted;
        const int nextIndex = indexAt(data + next);
        if (nextIndex == following(index))
            return Verdict::Confirmed;
        if (nextIndex != index)
            return Verdict::Refuted;
    }
}

/// Takes a record that checks and ends at `end` in the buffer. It counts at once when it follows the one before,
/// or repeats a confirmed one; else it waits for the next.
void RecordStream::accept(const Record& record, qsizetype end, QList<Record>& out)
{
    const bool follows = previous_ && record.index == following(*previous_);
    const bool repeats = previous_ && record.index == *previous_;
    if (follows) {
        if (!pending_.isEmpty()) {
            out.append(pending_);
            pending_.clear();
        }
        out.append(record);
        previousConfirmed_ = true;
    } else if (repeats && previousConfirmed_) {
        out.append(record);
    } else if (repeats) {
        pending_.append(record);
    } else {
        dropPending(out);
        pending_.append(record);
        previousConfirmed_ = false;
    }
    previous_ = record.index;
    anchor_ = Anchor{record.index, received_ - buffer_.size() + end};
}

void RecordStream::dropPending(QList<Record>& out)
{
    for (Record& record : pending_) {
        record.fault = Record::Fault::Unaligned;
        out.append(record);
    }
    pending_.clear();
}

} // namespace morva
