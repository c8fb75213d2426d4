#pragma once

// The MorvaVNA register protocol as bytes and values. A frame is an opcode, a register and a little-endian value,
// without length or checksum.

#include "core/base/sweep_point.h"
#include "core/device/device_records.h"

#include <QByteArray>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace morva {

enum class Opcode : quint8 {
    Nop = 0x00,
    Indicate = 0x0D,
    Read1 = 0x10,
    Read2 = 0x11,
    Read4 = 0x12,
    ReadFifo = 0x18,
    Write1 = 0x20,
    Write2 = 0x21,
    Write4 = 0x22,
    Write8 = 0x23,
    WriteFifo = 0x28,
};

enum class Register : quint8 {
    StartHz = 0x00,
    StepHz = 0x10,
    Points = 0x20,
    ValuesPerPoint = 0x22,
    Mode = 0x26,
    DataFifo = 0x30,
    Averaging = 0x40,
    PowerLf = 0x41,
    PowerHf = 0x42,
    Channels = 0x44,
    Clock = 0x58,
    BatteryMv = 0x5C,
    Serial0 = 0xD0,
    Serial1 = 0xD4,
    Serial2 = 0xD8,
    FlashAddress = 0xE0,
    FlashFifo = 0xE4,
    Screen = 0xEE,
    Restart = 0xEF,
    Variant = 0xF0,
    Protocol = 0xF1,
    HardwareRevision = 0xF2,
    FirmwareMajor = 0xF3,
    FirmwareMinor = 0xF4,
};

/// The values of `Register::Mode`.
enum class Mode : quint8 { Host = 0, Protected = 1, Standalone = 2, HostCalibrated = 3 };

/// The answer to `Opcode::Indicate`.
inline constexpr char kIndicateReply = '2';
inline constexpr int kRecordBytes = 32;

/// A line that delivers nothing for this long has delivered the whole reply. A USB link delivers every
/// millisecond, a serial line without a pause.
inline constexpr int kQuietMs = 5;
inline constexpr int kDrainBytes = 4096;
inline constexpr int kMaxDrains = 16;
/// A device may stop inside a reply for seconds and then go on with it; a line quiet for this long while it owes
/// replies is taken as given up on, and what it owes stays owed.
inline constexpr int kLongestPauseMs = 12000;
/// How often a wait for owed replies looks at the cancel test and the port.
inline constexpr int kFencePollMs = 100;
/// How long a read waits for a register's reply.
inline constexpr int kReadTimeoutMs = 2000;
/// The longest side of a screen that a capture takes.
inline constexpr int kMaxScreenSide = 4096;

/// What the device still owes the host, which it sends before it serves any later frame, so after the next FIFO reset
/// too: the records that FIFO reads asked for, the rest of replies that reads gave up on, and the answers of fences
/// that were not waited out.
class OwedBytes
{
public:
    void asked(int records) { bytes_ += qint64(records) * kRecordBytes; }
    void add(qint64 bytes) { bytes_ += bytes; }
    /// The rest of a reply whose bytes may be anything, as a screen's pixels are, so that any of them may look like
    /// the answer that ends the wait for them.
    void addAnyBytes(qint64 bytes)
    {
        bytes_ += bytes;
        anyBytes_ = true;
    }
    /// A reply of which it is not known how much is still to come.
    void addUnknown() { unknownLength_ = anyBytes_ = true; }
    /// More than is owed leaves nothing owed.
    void arrived(qsizetype bytes) { bytes_ = std::max<qint64>(bytes_ - bytes, 0); }
    qint64 bytes() const { return bytes_; }
    bool isEmpty() const { return bytes_ == 0 && !unknownLength_; }
    bool lengthKnown() const { return !unknownLength_; }
    bool mayHoldAnyBytes() const { return anyBytes_; }
    OwedBytes takeAll() { return std::exchange(*this, {}); }
    /// What a reply that ended short by `missing` bytes may still send: the whole records of it, which a FIFO that
    /// stalled holds back for the next read. The rest was lost on the way.
    void endedShort(qint64 missing) { bytes_ = std::max<qint64>(missing, 0) / kRecordBytes * kRecordBytes; }

private:
    qint64 bytes_ = 0;
    bool anyBytes_ = false;
    bool unknownLength_ = false;
};

/// Brings the device's parser back to a frame boundary.
QByteArray resyncFrame();
QByteArray indicateFrame();
/// A read or write frame. The opcode decides how many of the value's low bytes follow the register.
QByteArray frame(Opcode opcode, Register reg, quint64 value = 0);
/// The bytes that answer a read, or that a write carries.
int valueBytes(Opcode opcode);

/// The write guard: refuses the frames that could damage the firmware.
bool checkWrite(const QByteArray& frame, QString* error = nullptr);

/// The five identity registers.
struct Identity
{
    int variant = 0;
    int protocol = 0;
    int hardwareRevision = 0;
    int firmwareMajor = 0;
    int firmwareMinor = 0;

    bool operator==(const Identity&) const = default;
};

VnaInfo describe(const Identity& identity);

/// Frames that the device answers only once it has sent every reply asked for before them, with an answer that no
/// shift of the stream can imitate: INDICATEs and a read of an identity register whose value differs from their
/// answer. Found in place, the answer shows where the replies before it end.
struct Fence
{
    QByteArray frames;
    QByteArray answer;
};

Fence fenceFor(const Identity& identity);
/// Frames whose answer, when it comes right after a fence's, shows that the fence's answer was not part of a reply
/// still on its way: an INDICATE, then an INDICATE before the read of each identity register. The two INDICATE answers
/// in a row tell it from bytes that repeat every two, as a screen of one colour does.
Fence proofFor(const Identity& identity);
/// The identity that a reply in the form of `proofFor`'s answer shows, of whichever device. None where the reply has
/// another form, or holds INDICATE answers alone, as a reply still on its way may.
std::optional<Identity> identityInProof(const QByteArray& reply);

/// The frequencies that the device can be programmed for: it steps in whole Hz.
struct Grid
{
    quint64 firstHz = 0;
    quint64 stepHz = 0; ///< 0 in zero span
    int points = 0;

    double frequency(int index) const { return double(firstHz + quint64(index) * stepHz); }
};

std::optional<Grid> planGrid(double startHz, double stopHz, int points, int maxPoints, QString* error = nullptr);

/// One measurement from the data FIFO.
struct Record
{
    /// `Unaligned`: it checks, but no record beside it in the stream confirms its place there.
    enum class Fault { None, Checksum, ZeroReference, Unaligned };

    Fault fault = Fault::None;
    quint8 checkByte = 0;
    int index = 0;
    Complex s11;
    Complex s21;
};

/// The record that `bytes` begin with, which hold at least 32.
Record decodeRecord(const char* bytes);

/// Cuts the FIFO's bytes into records, wherever the reads happen to end, and finds the records again after bytes
/// were lost or gained on the way. A check byte alone passes one record in 256 that is read out of place, so a record
/// counts only once the 32 bytes after it check too and carry the index that follows its own. The last record of the
/// bytes so far waits for the next one, or for `finish`.
class RecordStream
{
public:
    /// The device's grid has `points` indices, after the last of which it begins again; 0: it never wraps.
    explicit RecordStream(int points = 0);

    /// The records that `bytes` complete and confirm, in order, with those that fail their check or confirmation.
    QList<Record> feed(const QByteArray& bytes);
    /// The bytes that are still needed for so many records.
    int bytesFor(int records) const;
    /// Whether bytes have been lost or gained since the last call, so that more may still be on the way.
    bool takeMisalignment() { return std::exchange(misaligned_, false); }
    /// For a line that has gone quiet: the next byte begins a record. Returns the records that this leaves unconfirmed.
    QList<Record> restart();
    /// For a line that has gone quiet with the stream on a record boundary: the records waiting for the next one
    /// count, since nothing came after them, when they follow the record before them; otherwise they are returned as
    /// unaligned. Off a record boundary nothing changes.
    QList<Record> finish();
    /// The index of the records that wait for the next one.
    std::optional<int> heldIndex() const;
    /// Records' worth of bytes fed so far.
    qint64 recordsReceived() const { return received_ / kRecordBytes; }

private:
    enum class Verdict { Confirmed, Refuted, Undecided };

    int following(int index) const;
    Verdict confirmsAt(qsizetype at) const;
    bool findAlignment(qsizetype& at, QList<Record>& out);
    bool accountsFor(qint64 position, int index) const;
    void take(const Record& record, qint64 end, QList<Record>& out);
    void release(QList<Record>& out);
    void dropHeld(QList<Record>& out);

    int points_ = 0;
    QByteArray buffer_; ///< from the next record, or the next place to search, on
    qint64 received_ = 0;
    bool searching_ = false;
    bool misaligned_ = false;
    /// The records just before `buffer_`, all of one index, that passed their check and wait for the next one.
    std::vector<Record> held_;
    /// Whether `held_` carries the index after that of the record before it, or has nothing before it to tell.
    bool heldFollows_ = true;
    /// Whether the search found the records at a place that the bytes before do not account for: the first record
    /// there may hold bytes from before it.
    bool dropNext_ = false;
    /// The last record that checked where the stream had it begin: its index and where in the stream it ended.
    struct Anchor
    {
        int index = 0;
        qint64 end = 0;
    };
    std::optional<Anchor> anchor_;
};

} // namespace morva
