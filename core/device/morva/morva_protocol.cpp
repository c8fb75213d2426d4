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

/// The identity registers, and the fields that hold their values.
constexpr std::array<std::pair<Register, int Identity::*>, 5> kIdentityFields{{
    {Register::Variant, &Identity::variant},
    {Register::Protocol, &Identity::protocol},
    {Register::HardwareRevision, &Identity::hardwareRevision},
    {Register::FirmwareMajor, &Identity::firmwareMajor},
    {Register::FirmwareMinor, &Identity::firmwareMinor},
}};

/// The identity registers with their values.
std::array<std::pair<Register, int>, 5> identityRegisters(const Identity& identity)
{
    std::array<std::pair<Register, int>, 5> registers;
    std::ranges::transform(kIdentityFields, registers.begin(),
                           [&](const auto& entry) { return std::pair(entry.first, identity.*entry.second); });
    return registers;
}

} // namespace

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

QByteArray resyncFrame()
{
    return QByteArray(kResyncBytes, char(Opcode::Nop));
}

QByteArray indicateFrame()
{
    return QByteArray(1, char(Opcode::Indicate));
}

Fence fenceFor(const Identity& identity)
{
    constexpr int kIndicates = 3;
    Fence fence{indicateFrame().repeated(kIndicates), QByteArray(kIndicates, kIndicateReply)};
    const auto registers = identityRegisters(identity);
    const auto distinct = std::ranges::find_if(
        registers, [](const auto& entry) { return quint8(entry.second) != quint8(kIndicateReply); });
    const auto& [reg, value] = distinct == registers.end() ? registers.front() : *distinct;
    fence.frames += frame(Opcode::Read1, reg);
    fence.answer += char(quint8(value));
    return fence;
}

Fence proofFor(const Identity& identity)
{
    Fence proof{indicateFrame(), QByteArray(1, kIndicateReply)};
    for (const auto& [reg, value] : identityRegisters(identity)) {
        proof.frames += indicateFrame() + frame(Opcode::Read1, reg);
        proof.answer += kIndicateReply;
        proof.answer += char(quint8(value));
    }
    return proof;
}

std::optional<Identity> identityInProof(const QByteArray& reply)
{
    if (reply.size() != 1 + 2 * qsizetype(kIdentityFields.size()) || reply.count(kIndicateReply) == reply.size())
        return std::nullopt;
    if (reply[0] != kIndicateReply)
        return std::nullopt;
    Identity identity;
    for (qsizetype i = 0; i < qsizetype(kIdentityFields.size()); ++i) {
        if (reply[1 + 2 * i] != kIndicateReply)
            return std::nullopt;
        identity.*kIdentityFields[i].second = quint8(reply[2 + 2 * i]);
    }
    return identity;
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
    out.reserve(buffer_.size() / kRecordBytes + qsizetype(held_.size()) + 1);
    qsizetype at = 0;
    while (at + kRecordBytes <= buffer_.size()) {
        if (searching_ && !findAlignment(at, out))
            break;
        const Record record = decodeRecord(buffer_.constData() + at);
        if (record.fault == Record::Fault::Checksum) {
            out.append(record);
            // The records before may have been read out of place too, unless the stream is found again a whole
            // number of records on.
            searching_ = true;
            ++at;
            continue;
        }
        at += kRecordBytes;
        const qint64 end = received_ - buffer_.size() + at;
        if (held_.size() == 1 && !dropNext_ && record.index == following(held_.front().index)) {
            // The usual case: it confirms the one before and takes its place.
            out.append(held_.front());
            held_.front() = record;
            heldFollows_ = true;
            anchor_ = Anchor{record.index, end};
        } else {
            take(record, end, out);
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
    if (searching_ || !buffer_.isEmpty()) {
        // What arrived ends where a record ends. When that record checks and sits where the last one that checked
        // puts it, no byte was lost or gained, and it waits for the next one; otherwise nothing after that one counts.
        const char* last =
            buffer_.size() >= kRecordBytes ? buffer_.constData() + buffer_.size() - kRecordBytes : nullptr;
        dropNext_ = false;
        if (last && isIntact(last) && accountsFor(received_ - kRecordBytes, indexAt(last))) {
            release(out);
            take(decodeRecord(last), received_, out);
        } else {
            dropHeld(out);
            anchor_.reset();
        }
        buffer_.clear();
        searching_ = false;
    }
    misaligned_ = false;
    return out;
}

QList<Record> RecordStream::finish()
{
    QList<Record> out;
    if (searching_ || !buffer_.isEmpty())
        return out;
    // Nothing after them confirms their place, so what came before them must.
    if (heldFollows_)
        release(out);
    else
        dropHeld(out);
    return out;
}

std::optional<int> RecordStream::heldIndex() const
{
    if (held_.empty())
        return std::nullopt;
    return held_.front().index;
}

/// Scans from `at` for a record that the next one confirms, and settles what the records before the search are worth.
/// False when the bytes so far cannot tell; `at` is then where to go on.
bool RecordStream::findAlignment(qsizetype& at, QList<Record>& out)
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
                if (accountsFor(received_ - size + at, indexAt(data + at))) {
                    // Only a byte changed on the way: the records before were read in their place.
                    release(out);
                } else {
                    // Bytes were lost or gained, and the record found may end with bytes from after the fault.
                    dropHeld(out);
                    dropNext_ = true;
                    misaligned_ = true;
                }
                return true;
            }
        }
        if (at + kRecordBytes >= size) {
            ++at;
            return false;
        }
    }
}

/// Whether a record with `index` that begins at `position` in the stream is where the last one that checked puts it.
bool RecordStream::accountsFor(qint64 position, int index) const
{
    // In zero span every record carries index 0, so a place a whole number of records on does not tell a changed
    // byte from a burst as long as a record. A measurement lost there costs no more than another read.
    if (!anchor_ || points_ == 1)
        return false;
    const qint64 gap = position - anchor_->end;
    if (gap < 0 || gap % kRecordBytes != 0)
        return false;
    const qint64 expected = anchor_->index + 1 + gap / kRecordBytes;
    return index == (points_ > 0 ? expected % points_ : expected);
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

/// Takes a record that checks and ends at `end` in the stream, read where the records before have it begin. It
/// confirms the held ones when it carries the index after theirs, joins them when it repeats theirs, and is held.
void RecordStream::take(const Record& record, qint64 end, QList<Record>& out)
{
    anchor_ = Anchor{record.index, end};
    if (std::exchange(dropNext_, false)) {
        Record dropped = record;
        if (dropped.fault == Record::Fault::None)
            dropped.fault = Record::Fault::Unaligned;
        out.append(dropped);
        return;
    }
    if (held_.empty()) {
        heldFollows_ = true;
    } else if (const int heldIndex = held_.front().index; record.index == following(heldIndex)) {
        release(out);
        heldFollows_ = true;
    } else if (record.index != heldIndex) {
        // One of the two was read out of place; only a record after this one can tell which.
        dropHeld(out);
        heldFollows_ = false;
    }
    held_.push_back(record);
}

void RecordStream::release(QList<Record>& out)
{
    for (const Record& record : held_)
        out.append(record);
    held_.clear();
}

void RecordStream::dropHeld(QList<Record>& out)
{
    for (Record& record : held_) {
        if (record.fault == Record::Fault::None)
            record.fault = Record::Fault::Unaligned;
        out.append(record);
    }
    held_.clear();
}

} // namespace morva
