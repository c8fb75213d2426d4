/*
 * Plays the device's side of a binary serial protocol on top of a block of register bytes.
 * Incoming bytes collect in a buffer; serve() first lets unfinished replies go on, then executes
 * whole frames in order until one of them leaves a FIFO read or a paused reply open. Writing the
 * FIFO register begins a sweep and zeroes the counters from which the FIFO faults take their
 * positions. Whatever serve() yields passes through send(), which can slow it to the pace of a
 * line. receive() and produce() share this path, so delayed bytes also leave when no new input
 * comes.
 */
#include "tests/support/morva_emulator.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <array>

namespace {

enum Address {
    Start = 0x00,
    Step = 0x10,
    Points = 0x20,
    Mode = 0x26,
    Fifo = 0x30,
    Channels = 0x44,
    Battery = 0x5C,
    Serial = 0xD0,
    FlashAddress = 0xE0,
    FlashData = 0xE4,
    Screen = 0xEE,
    Restart = 0xEF,
    Identity = 0xF0,
    FirmwareMajor = 0xF3,
};

constexpr int kRecordBytes = 32;
constexpr qint64 kApplicationAddress = 0x08004000;
constexpr qint64 kFlashBytes = 32 * 1024 * 1024;
// Bounds the work of one call. Without it, a tamper function that leaves no records would keep the
// loop in fifoBytes() running for ever.
constexpr int kMeasurementsPerTurn = 1000;

/// The length of the frame that `input` begins with, as far as it can be told yet.
qsizetype frameLength(const QByteArray& input)
{
    // Needs at least one byte. A block write (0x28) carries its length in the third byte, so until
    // that has arrived the answer is 3, which makes serve() wait; with a length of 4 it becomes 7.
    // A register write of 0x23 takes 2 + 8 = 10 bytes.
    const int opcode = quint8(input[0]);
    if (opcode >= 0x10 && opcode <= 0x12)
        return 2;
    if (opcode >= 0x20 && opcode <= 0x23)
        return 2 + (1 << (opcode - 0x20));
    if (opcode == 0x28)
        return 3 + (input.size() > 2 ? quint8(input[2]) : 0);
    return opcode == 0x18 ? 3 : 1;
}

} // namespace

MorvaEmulator::MorvaEmulator(MeasurementRig& rig, const MorvaModel& model)
    : rig_(rig)
{
    // The five values fill consecutive registers, from 0xF0 for the variant to 0xF4 for the minor
    // firmware version.
    int address = Identity;
    for (const int value :
         {model.variant, model.protocol, model.hardwareRevision, model.firmwareMajor, model.firmwareMinor})
        registers_[address++] = char(value);
    qToLittleEndian<quint32>(model.serial.data(), model.serial.size(), registers_.data() + Serial);
    qToLittleEndian(quint16(model.batteryMv), registers_.data() + Battery);
    registers_[Mode] = 2;
}

void MorvaEmulator::setFaults(MorvaFaults faults)
{
    const auto guard = lock();
    faults_ = std::move(faults);
    // A new pause must time itself from its own start, not from that of an earlier one. A reply
    // already held back keeps its old schedule.
    pauseClock_.invalidate();
}

void MorvaEmulator::setPacing(double msPerPoint)
{
    const auto guard = lock();
    pacer_.setMsPerPoint(msPerPoint);
}

void MorvaEmulator::setLinePacing(int bytesPerMs)
{
    const auto guard = lock();
    linePiece_ = std::max(bytesPerMs, 0);
}

quint64 MorvaEmulator::registerValue(int address, int bytes) const
{
    const auto guard = lock();
    // The conversion reads eight bytes, so shorter registers are padded with zeros at the high
    // end: 65 00 gives 101.
    return qFromLittleEndian<quint64>(registers_.mid(address, bytes).leftJustified(8, '\0').constData());
}

QByteArray MorvaEmulator::flash() const
{
    const auto guard = lock();
    return flash_;
}

int MorvaEmulator::flashedChunks() const
{
    const auto guard = lock();
    return flashedChunks_;
}

bool MorvaEmulator::restarted() const
{
    const auto guard = lock();
    return restarted_;
}

void MorvaEmulator::setSweepMark(Complex perSweep)
{
    const auto guard = lock();
    sweepMark_ = perSweep;
}

int MorvaEmulator::sweepsBegun() const
{
    const auto guard = lock();
    return sweepsBegun_;
}

bool MorvaEmulator::pausePending() const
{
    const auto guard = lock();
    return faults_.pauseAtByte != MorvaFaults::kNever || !faults_.pausedReplyTo.isEmpty() || !replyOut();
}

bool MorvaEmulator::bytesFaultPending() const
{
    const auto guard = lock();
    return std::ranges::any_of(
        std::array{faults_.lostByte, faults_.doubledByte, faults_.flippedByte, faults_.garbageAtByte},
        [](qint64 at) { return at != MorvaFaults::kNever; });
}

QByteArray MorvaEmulator::record(int index, Complex reference, Complex reflected, Complex transmitted)
{
    QByteArray bytes(kRecordBytes, '\0');
    char* field = bytes.data();
    // The waves fill bytes 0 to 23 and the index bytes 24 and 25; the rest stays zero up to the
    // check byte at 31. Each part of a wave must fit in 32 signed bits.
    for (const Complex wave : {reference, reflected, transmitted}) {
        qToLittleEndian(qint32(std::lround(wave.real())), field);
        qToLittleEndian(qint32(std::lround(wave.imag())), field + 4);
        field += 8;
    }
    qToLittleEndian(quint16(index), field);
    unsigned check = 0x46;
    for (const char byte : bytes.chopped(1))
        check = (check ^ (check << 1 | 1) ^ quint8(byte)) & 0xFF;
    bytes.back() = char(check);
    return bytes;
}

QByteArray MorvaEmulator::receive(const QByteArray& bytes)
{
    input_ += bytes;
    return send(serve());
}

QByteArray MorvaEmulator::produce()
{
    return send(serve());
}

QByteArray MorvaEmulator::serve()
{
    QByteArray reply = fifoBytes() + releaseHeld();
    // Checked afresh for each frame, because the one just executed may have started a FIFO read or
    // a pause. An incomplete frame stays in the buffer until the rest arrives.
    while (replyOut() && !serving() && !input_.isEmpty() && input_.size() >= frameLength(input_)) {
        const QByteArray frame = input_.first(frameLength(input_));
        input_.remove(0, frame.size());
        reply += replyTo(frame, execute(frame));
    }
    return reply;
}

QByteArray MorvaEmulator::replyTo(const QByteArray& frame, const QByteArray& reply)
{
    // The test for empty is needed because every frame starts with an empty prefix.
    if (faults_.pausedReplyTo.isEmpty() || !frame.startsWith(faults_.pausedReplyTo))
        return reply;
    if (faults_.pausedReplySkips > 0) {
        --faults_.pausedReplySkips;
        return reply;
    }
    faults_.pausedReplyTo.clear();
    held_ = reply;
    heldSent_ = 0;
    heldPauses_ = std::exchange(faults_.replyPauses, {});
    // releaseHeld() looks only at the front pause, so they must be in order of position.
    std::ranges::sort(heldPauses_, {}, &ReplyPause::atByte);
    heldClock_.invalidate();
    return releaseHeld();
}

QByteArray MorvaEmulator::releaseHeld()
{
    QByteArray bytes;
    while (!replyOut()) {
        // The remaining pauses lie beyond the reply's end, so they are dropped. For 5 bytes with
        // pauses at 2 and 5, two bytes leave at once, three after the first pause, and later
        // frames wait until the second is over too.
        if (heldPauses_.isEmpty() || heldPauses_.front().atByte > heldSent_ + held_.size()) {
            bytes += std::exchange(held_, {});
            heldPauses_.clear();
            break;
        }
        if (const qint64 before = heldPauses_.front().atByte - heldSent_; before > 0) {
            bytes += held_.first(before);
            held_.remove(0, before);
            heldSent_ += before;
        }
        if (!heldClock_.isValid())
            heldClock_.start();
        if (!heldClock_.hasExpired(heldPauses_.front().ms))
            break;
        heldClock_.invalidate();
        heldPauses_.removeFirst();
    }
    return bytes;
}

bool MorvaEmulator::replyOut() const
{
    return held_.isEmpty() && heldPauses_.isEmpty();
}

/// Whether a FIFO read is still being served. A FIFO that has dried up or stalls gives up on it.
bool MorvaEmulator::serving() const
{
    // A pause is not considered here: a paused read still counts as being served and keeps later
    // frames waiting, while a stalled one lets them through.
    const bool stalled = !stallOver_ && bytesSent_ >= faults_.stallAtByte;
    const bool driedUp = measured_ >= faults_.pointLimit && fifo_.isEmpty();
    return bytesSent_ < bytesAsked_ && !stalled && !driedUp;
}

/// What it can of the records that were asked for.
QByteArray MorvaEmulator::fifoBytes()
{
    // The nearest limit wins: with 64 bytes asked for, none sent and a stall at 40, 40 are due.
    // Faults changed during a sweep can make this negative, and then nothing leaves.
    const qint64 due = std::min(
        std::min(bytesAsked_, stallOver_ ? MorvaFaults::kNever : faults_.stallAtByte) - bytesSent_, pauseAllows());
    for (int i = 0; i < kMeasurementsPerTurn && fifo_.size() < due; ++i) {
        if (measured_ >= faults_.pointLimit || !pacer_.takePoint())
            break;
        measurePoint();
    }
    QByteArray bytes = fifo_.left(std::max<qint64>(due, 0));
    fifo_.remove(0, bytes.size());
    // Counted before the line faults are applied, so that lost or inserted bytes do not shift
    // later positions.
    const qint64 first = std::exchange(bytesSent_, bytesSent_ + bytes.size());
    spoilOnce(bytes, first);
    return bytes;
}

qint64 MorvaEmulator::pauseAllows()
{
    if (faults_.pauseAtByte == MorvaFaults::kNever)
        return MorvaFaults::kNever;
    if (!pauseClock_.isValid()) {
        // With a pause at 100 and 64 bytes sent, 36 may still leave. The clock starts at the first
        // call that finds the position reached.
        if (bytesSent_ < faults_.pauseAtByte)
            return faults_.pauseAtByte - bytesSent_;
        pauseClock_.start();
    }
    if (!pauseClock_.hasExpired(faults_.pauseMs))
        return 0;
    faults_.pauseAtByte = MorvaFaults::kNever;
    pauseClock_.invalidate();
    return MorvaFaults::kNever;
}

QByteArray MorvaEmulator::send(const QByteArray& bytes)
{
    if (linePiece_ == 0)
        return std::exchange(line_, {}) + bytes;
    // Restarting on an empty line keeps idle time from building up into a burst.
    if (line_.isEmpty() && !bytes.isEmpty()) {
        lineClock_.start();
        lineSent_ = 0;
    }
    line_ += bytes;
    // The first piece leaves at once, each further one a millisecond after the one before.
    const qint64 due = (lineClock_.nsecsElapsed() / 1'000'000 + 1) * linePiece_ - lineSent_;
    // At 12 bytes a millisecond, 12 leave at once; a call after 2.3 ms finds 36 allowed in total
    // and sends the 24 that are missing.
    const QByteArray piece = line_.first(std::clamp<qint64>(due, 0, line_.size()));
    line_.remove(0, piece.size());
    lineSent_ += piece.size();
    return piece;
}

/// The faults on the line, each once, at the position that they name among the records of a sweep. `bytes` lie at
/// `first` and on.
void MorvaEmulator::spoilOnce(QByteArray& bytes, qint64 first)
{
    // Gives the fault's offset in this piece, or -1 if it lies elsewhere, and disarms it: position
    // 70 in a piece that starts at 64 gives 6.
    const auto take = [&](qint64& at) {
        if (at < first || at >= first + bytes.size())
            return qsizetype(-1);
        return qsizetype(std::exchange(at, MorvaFaults::kNever) - first);
    };
    if (const qsizetype at = take(faults_.lostByte); at >= 0)
        bytes.remove(at, 1);
    if (const qsizetype at = take(faults_.doubledByte); at >= 0)
        bytes.insert(at, bytes[at]);
    if (const qsizetype at = take(faults_.flippedByte); at >= 0)
        bytes[at] = char(bytes[at] ^ 0x5A);
    if (const qsizetype at = take(faults_.garbageAtByte); at >= 0)
        bytes.insert(at, faults_.garbage);
}

QByteArray MorvaEmulator::execute(const QByteArray& frame)
{
    const int opcode = quint8(frame[0]);
    if (opcode == 0x0D)
        return flash_.size() >= faults_.wrongReplyFromByte ? faults_.wrongReply : "2";
    if (frame.size() == 1)
        return {};

    const int address = quint8(frame[1]);
    if (opcode <= 0x12)
        return registers_.mid(address, 1 << (opcode - 0x10));
    if (opcode == 0x28) {
        if (address == FlashData && inBootloader())
            writeFlash(frame.sliced(3));
        return {};
    }
    if (opcode != 0x18)
        return writeRegister(address, frame.sliced(2));
    if (address != Fifo || inBootloader())
        return {};
    // A stall lets later frames through, so the next read arrives with the position already
    // reached and ends it. After a FIFO reset the count is zero again and the stall can recur.
    stallOver_ = bytesSent_ >= faults_.stallAtByte;
    // Added rather than set, so that what a stalled read still owes is delivered too.
    bytesAsked_ += quint8(frame[2]) * kRecordBytes;
    return fifoBytes();
}

QByteArray MorvaEmulator::writeRegister(int address, const QByteArray& value)
{
    // The eight spare bytes behind the 256 registers let a write of eight bytes at the last
    // address fit without growing the array.
    registers_.replace(address, value.size(), value);
    if (address == Fifo) {
        fifo_.clear();
        measured_ = bytesAsked_ = bytesSent_ = 0;
        pacer_.restart();
        ++sweepsBegun_;
    } else if (address == Screen) {
        return screen();
    } else if (address == FlashAddress) {
        // Address 0x08004800 becomes offset 0x800. An address below the application gives a
        // negative offset, which writeFlash() ignores.
        flashOffset_ = qint64(registerValue(FlashAddress, 4)) - kApplicationAddress;
    } else if (address == Restart && value == "\x5E" && inBootloader()) {
        restarted_ = true;
        // Replacing the 255 is what leaves the bootloader: FIFO reads work from here on and flash
        // writes are ignored.
        registers_[FirmwareMajor] = char(MorvaModel().firmwareMajor);
    }
    return {};
}

void MorvaEmulator::writeFlash(const QByteArray& chunk)
{
    if (flashOffset_ < 0 || flashOffset_ > kFlashBytes)
        return;
    // A gap before the chunk reads as 0xFF, like erased flash.
    flash_.resize(std::max<qsizetype>(flash_.size(), flashOffset_ + chunk.size()), '\xFF');
    flash_.replace(flashOffset_, chunk.size(), chunk);
    flashOffset_ += chunk.size();
    ++flashedChunks_;
}

void MorvaEmulator::measurePoint()
{
    // The sweep wraps around: with 101 points, measurement 101 is index 0 again. A point count of
    // 0 is taken as 1 to avoid dividing by zero.
    const int index = int(measured_++ % std::max<qint64>(qint64(registerValue(Points, 2)), 1));
    const auto hz = double(registerValue(Start, 8) + index * registerValue(Step, 8));
    SweepPoint point = registerValue(Mode) == 3 ? rig_.truth(hz) : rig_.measure(hz);
    point.s11 += double(sweepsBegun_) * sweepMark_;
    point.s21 += double(sweepsBegun_) * sweepMark_;
    const quint64 channels = registerValue(Channels);

    // The reference's phase is arbitrary; only the ratios carry the measurement.
    const Complex reference = std::polar(1e8, 0.37 * double(measured_));
    // Scaling by the reference lets the receiver recover s11 and s21 by division. At a magnitude
    // of 1e8, rounding to integers shifts each part by at most about 5e-9 of it.
    QByteArray records = record(index, reference, channels == 2 ? Complex() : point.s11 * reference,
                                channels == 1 ? Complex() : point.s21 * reference);
    // Runs after the check byte is set, so a changed byte leaves the record with a check that no
    // longer fits.
    if (faults_.tamper)
        faults_.tamper(index, records);
    fifo_ += records;
}

QByteArray MorvaEmulator::screen() const
{
    if (!faults_.screen.isEmpty())
        return faults_.screen;
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(kScreenWidth) << quint16(kScreenHeight) << quint8(16);
    // Unlike the header, the pixels go high byte first. The whole reply is 5 + 320 * 240 * 2 =
    // 153605 bytes.
    return header + QByteArray::fromHex("001F") +
           QByteArray::fromHex("F800").repeated(kScreenWidth * kScreenHeight - 1);
}

bool MorvaEmulator::inBootloader() const
{
    return registerValue(FirmwareMajor) == 255;
}
