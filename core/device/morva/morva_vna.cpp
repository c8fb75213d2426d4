/*
 * Drives an analyser over a serial port by writing registers and reading back bare bytes, so a
 * late reply could pass for the answer to a newer question. Requests therefore count in owedBytes_
 * what was asked for and did not come, and lineClean() waits that out, or fails, before a reply is
 * believed. open() takes over such a debt from the previous driver on the port, and close() files
 * what is left. A sweep is planned as a grid, written by program(), and drained from the FIFO by
 * collect(), or by ZeroSpanReads when the step is zero. pause() and resume() pass control between
 * host and device.
 */
#include "core/device/morva/morva_vna.h"

#include "core/base/error_text.h"
#include "core/base/log.h"
#include "core/device/driver_errors.h"
#include "core/device/morva/morva_bootloader.h"
#include "core/device/morva/morva_collector.h"
#include "core/device/morva/morva_owed_replies.h"
#include "core/device/morva/morva_zero_span.h"
#include "core/device/throttle.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtEndian>

#include <algorithm>

using namespace morva;

namespace {

constexpr int kIndicateTimeoutMs = 1500;
constexpr int kRetryTimeoutMs = 400;
// Allowed for each record and each averaged measurement: at averaging 4, a block of 16 records
// gets 4 × 16 × 40 = 2560 ms on top of kReadTimeoutMs.
constexpr int kRecordTimeoutMs = 40;
constexpr int kScreenTimeoutMs = 15000;

constexpr int kTakeoverSettleMs = 5;
constexpr int kScreenSettleMs = 50;
constexpr int kFirstSweepSettleMs = 20;
constexpr int kFifoResetSettleMs = 2;

constexpr int kMaxAveraging = 80;
constexpr int kScreenHeaderBytes = 5;
constexpr int kScreenBitsPerPixel = 16;

constexpr int kBlockRecords = 16;
constexpr int kMaxEmptyReads = 12;
constexpr int kCwBlockRecords = 8;
constexpr int kMaxCwEmptyReads = 4;

// collect() notes progress only once a sweep has run this long, so a quick sweep leaves the trace
// empty and logProgress() says nothing.
constexpr int kTraceAfterMs = 150;
constexpr int kTraceLength = 512;

constexpr auto kDisappeared = "device disappeared (cable unplugged?)";
/// The device has not shown that a reply of unknown length is over.
constexpr auto kUnfinishedText = "the device has not finished an earlier reply";

void logProgress(const Collector::Tally& tally, qint64 elapsedMs, const QString& trace)
{
    static Throttle throttle(10'000);
    // The trace is tested first, so a sweep without one does not use up the throttle's turn.
    if (trace.isEmpty() || !throttle.pass())
        return;
    logMessage(LogLevel::Info, QString("MorvaVNA sweep: %1 points in %2 ms, first idx %3, repeats %4 (points/ms: %5)")
                                   .arg(tally.placed)
                                   .arg(elapsedMs)
                                   .arg(tally.firstIndex)
                                   .arg(tally.repeats)
                                   .arg(trace.trimmed()));
}

void logAnomalies(const Collector& collector, qint64 elapsedMs)
{
    const Collector::Tally& tally = collector.tally();
    // This warning is outside the throttle below, so each sweep with interpolated points is named
    // in the log together with their indices.
    if (tally.interpolated > 0) {
        logMessage(LogLevel::Warning, QString("MorvaVNA sweep: interpolated %1 of %2 points (idx %3)")
                                          .arg(tally.interpolated)
                                          .arg(collector.points().size())
                                          .arg(tally.missingIndices.trimmed()));
    }
    static Throttle throttle(2000);
    if (!collector.sawAnomaly() || !throttle.pass())
        return;
    logMessage(LogLevel::Warning, QString("MorvaVNA sweep: %1/%2 points, first idx %3, repeats %4, bad records %5, "
                                          "zero-checksum %6, stale dropped %7, interpolated %8 (%9 ms)")
                                      .arg(tally.placed)
                                      .arg(collector.points().size())
                                      .arg(tally.firstIndex)
                                      .arg(tally.repeats)
                                      .arg(tally.badRecords)
                                      .arg(tally.zeroChecksum)
                                      .arg(tally.staleDropped)
                                      .arg(tally.interpolated)
                                      .arg(elapsedMs));
}

// Lets a function that returns a Sweep report an error in one statement, as fail() does for those
// that return bool; the empty sweep stands for failure.
Sweep noSweep(QString* error, const QString& text)
{
    fail(error, text);
    return {};
}

} // namespace

MorvaVna::MorvaVna(LinkOptions options)
    : link_(std::move(options))
{
}

MorvaVna::~MorvaVna()
{
    // Closing here files any unpaid debt for the port even when the owner never called close().
    close();
}

bool MorvaVna::owesReplies(const QString& port)
{
    return OwedOnPorts::instance().owes(port);
}

void MorvaVna::forgetOwedReplies(const QString& port)
{
    // Leaving an empty debt is how the port is marked as owing nothing.
    OwedOnPorts::instance().leave(port, {});
}

void MorvaVna::addOwedReplies(const QString& port, qint64 bytes)
{
    OwedOnPorts::instance().add(port, bytes);
}

bool MorvaVna::open(const QString& port, QString* error)
{
    beginExchange();
    if (!link_.open(port, error))
        return false;
    // The debt and the identity of the device that owes it must be in place before indicate(),
    // whose lineClean() waits for those replies.
    const Debt debt = OwedOnPorts::instance().take(port);
    owedBytes_ = debt.owed;
    identity_ = debt.identity;
    resync();
    // Read into a local, so that identity_ still names the device that owes the replies until all
    // registers have come. When opening fails, close() files the remaining debt under that
    // identity.
    Identity identity;
    if (!indicate(error) || !readIdentity(&identity, error)) {
        close();
        return false;
    }

    identity_ = identity;
    info_ = describe(identity);
    setKind(DeviceKind::Morva);
    // Makes the first program() after this open wait a little longer.
    freshOpen_ = true;
    handedBack_ = false;
    logMessage(LogLevel::Info, QString("MorvaVNA: %1 (variant %2, hw %3, fw %4.%5, protocol %6)")
                                   .arg(info_.name)
                                   .arg(identity.variant)
                                   .arg(identity.hardwareRevision)
                                   .arg(identity.firmwareMajor)
                                   .arg(identity.firmwareMinor)
                                   .arg(identity.protocol));
    return true;
}

void MorvaVna::close()
{
    if (link_.isOpen()) {
        // What the device owed went with it when another took its place, or when its port vanished, as on a pull: a
        // device that comes back there has been restarted.
        const bool gone = replaced_ || (!owedBytes_.isEmpty() && link_.portGone());
        // Runs only while the link is open, so a second close(), such as the destructor's after an
        // explicit one, does not file an empty debt over the real one.
        OwedOnPorts::instance().leave(link_.portName(), gone ? Debt{} : Debt{owedBytes_.takeAll(), identity_});
    }
    link_.close();
}

bool MorvaVna::isOpen() const
{
    return link_.isOpen();
}

bool MorvaVna::connectionLost()
{
    // A port that still exists counts as lost too once another device answers on it, because info_
    // and identity_ describe the one that went.
    return replaced_ || link_.portVanished();
}

QString MorvaVna::serialNumber() const
{
    beginExchange();
    QStringList groups;
    bool anyBitSet = false;
    for (const Register reg : {Register::Serial0, Register::Serial1, Register::Serial2}) {
        // A word that did not come would make the number another device's.
        const std::optional<quint32> word = read(Opcode::Read4, reg);
        if (!word)
            return {};
        // Three zero words are treated as no serial number, and the result is then empty.
        // Otherwise each word gives eight hex digits with leading zeros, so 0x1A2B becomes
        // 00001a2b.
        anyBitSet |= *word != 0;
        groups.append(QString("%1").arg(*word, 8, 16, QChar('0')));
    }
    return anyBitSet ? groups.join('-') : QString();
}

void MorvaVna::pause()
{
    // A takeover begins the request that it is made for, and a wait for owed replies that it gave up on counts for
    // that request.
    takeoverGaveUp_ = waitGaveUp_ = false;
    // Only a device that resume() released needs taking over. When a step below fails, handedBack_
    // stays true and the next pause() tries again.
    if (!handedBack_ || !isOpen())
        return;
    if (!lineClean(nullptr)) {
        // Carries the failed wait into the request that follows: beginExchange() would otherwise
        // clear waitGaveUp_, and the same quiet line would be waited on twice.
        takeoverGaveUp_ = waitGaveUp_;
        return;
    }
    resync();
    QThread::msleep(kTakeoverSettleMs);
    link_.discardInput();
    if (!indicate(nullptr))
        return;
    handedBack_ = false;
    // resume() left the mode register at Standalone, so the chosen host mode has to be written
    // again.
    write(Opcode::Write1, Register::Mode, quint8(deviceCalibrationMode_));
}

void MorvaVna::resume()
{
    // The request that the takeover was made for is over.
    takeoverGaveUp_ = false;
    if (handedBack_ || !isOpen())
        return;
    // Sent before the mode write; a second resume() stops at the test above and sends nothing.
    resync();
    write(Opcode::Write1, Register::Mode, quint8(Mode::Standalone));
    handedBack_ = true;
}

Sweep MorvaVna::sweep(double startHz, double stopHz, int points, QString* error)
{
    beginExchange();
    const std::optional<Grid> grid = planGrid(startHz, stopHz, points, info_.maxPoints, error);
    if (!grid)
        return {};
    // A zero step means one frequency measured repeatedly, where records can't be told apart by
    // their index and need the separate zero-span path.
    return grid->stepHz == 0 ? sweepCw(*grid, error) : sweepLinear(*grid, error);
}

bool MorvaVna::checkSweepRange(int points, QString* error, double startHz, double stopHz) const
{
    // Uses the same planner and the same point limit as sweep(), so the two agree on what is
    // accepted.
    return planGrid(startHz, stopHz, points, info_.maxPoints, error).has_value();
}

void MorvaVna::setAveraging(int n)
{
    // Kept as well as sent, because collect() scales its timeout by it. Values outside the range
    // are pulled in: 0 becomes 1 and 200 becomes 80.
    averaging_ = std::clamp(n, 1, kMaxAveraging);
    write(Opcode::Write1, Register::Averaging, averaging_);
}

void MorvaVna::setPower(int powerLf, int powerHf)
{
    write(Opcode::Write1, Register::PowerLf, powerLf);
    write(Opcode::Write1, Register::PowerHf, powerHf);
}

void MorvaVna::setChannels(int value)
{
    write(Opcode::Write1, Register::Channels, value);
}

void MorvaVna::setUseDeviceCalibration(bool on)
{
    // Remembered so that pause() can restore the choice after the device has run on its own.
    deviceCalibrationMode_ = on ? Mode::HostCalibrated : Mode::Host;
    write(Opcode::Write1, Register::Mode, quint8(deviceCalibrationMode_));
}

double MorvaVna::batteryVoltage()
{
    beginExchange();
    // The register holds millivolts: 3987 gives 3.987 V. No answer gives 0.
    return read(Opcode::Read2, Register::BatteryMv).value_or(0) / 1000.0;
}

bool MorvaVna::screenshot(Screenshot* out, QString* error)
{
    beginExchange();
    if (!isOpen())
        return fail(error, kNotOpenText);
    // Owed replies must be gone before the request, since the header has no marker that would tell
    // it from older bytes.
    if (!lineClean(error))
        return false;
    resync();
    QThread::msleep(kScreenSettleMs);
    link_.discardInput();
    write(Opcode::Write1, Register::Screen, 0, error);

    // What follows a header that did not come whole, or that is refused, is not known.
    const QByteArray header = link_.readExactly(kScreenHeaderBytes, kScreenTimeoutMs, error);
    if (header.size() < kScreenHeaderBytes) {
        owedBytes_.addUnknown();
        return false;
    }
    // Two little-endian 16-bit sides and one byte of depth: E0 01 40 01 10 reads as 480 × 320 at
    // 16 bits.
    const int width = qFromLittleEndian<quint16>(header.constData());
    const int height = qFromLittleEndian<quint16>(header.constData() + 2);
    const int bitsPerPixel = quint8(header[4]);
    if (bitsPerPixel != kScreenBitsPerPixel) {
        owedBytes_.addUnknown();
        return fail(error, QString("Unsupported screenshot pixel format: %1 bits").arg(bitsPerPixel));
    }
    // Tested before the sides are multiplied, because two 16-bit sides can overflow an int: 65535
    // × 65535 is 4294836225, past 2147483647.
    if (std::min(width, height) < 1 || std::max(width, height) > kMaxScreenSide) {
        owedBytes_.addUnknown();
        return fail(error, QString("Unexpected screenshot size %1×%2").arg(width).arg(height));
    }

    const int pixels = width * height;
    const QByteArray data = link_.readExactly(2 * pixels, kScreenTimeoutMs, error);
    if (data.size() < 2 * pixels) {
        // The header fixed the length, so the debt is exact here. A 480 × 320 screen has 307200
        // bytes; if 300000 came, 7200 are still owed.
        owedBytes_.addAnyBytes(2 * pixels - data.size());
        return false;
    }
    *out = {width, height, rgb565ToRgb888(data, pixels)};
    return true;
}

bool MorvaVna::setClock(qint64 secsSinceEpoch, QString* error)
{
    if (!isOpen())
        return fail(error, kNotOpenText);
    // The write is not read back, so true tells only that the port was open when the time was
    // passed on.
    write(Opcode::Write4, Register::Clock, secsSinceEpoch);
    return true;
}

bool MorvaVna::flashFirmware(const QByteArray& image, const std::function<void(int)>& progress, QString* error)
{
    // A point limit of zero is what marks a device that was opened in its bootloader; info_ is
    // filled by open(), so that must come first.
    if (info_.maxPoints != 0)
        return fail(error, "The device is not in bootloader mode.");
    return writeFirmware(link_, image, progress, error);
}

void MorvaVna::resync()
{
    link_.write(resyncFrame());
}

void MorvaVna::beginExchange() const
{
    // After a takeover that gave up, the flag is used up here and waitGaveUp_ stays set, so this
    // request fails without waiting. The next request finds the flag clear, resets waitGaveUp_ and
    // may wait again.
    if (!std::exchange(takeoverGaveUp_, false))
        waitGaveUp_ = false;
}

bool MorvaVna::lineClean(QString* error) const
{
    // With nothing owed this returns at once and touches no line. Only a debt leads to a wait, and
    // only a failed wait sets the error.
    return (!replaced_ && owedBytes_.isEmpty()) || dropOwedReplies() || fail(error, uncleanText());
}

QString MorvaVna::uncleanText() const
{
    // The order matters: a replaced device or a cancelled sweep also leaves bytes owed, and would
    // otherwise be reported as a device that sent no data.
    if (replaced_)
        return kDisappeared;
    if (sweepCancelled())
        return kSweepCancelledText;
    return owedBytes_.lengthKnown() ? kNoDataText : kUnfinishedText;
}

bool MorvaVna::indicate(QString* error)
{
    if (!lineClean(error))
        return false;
    link_.write(indicateFrame());
    const QByteArray reply = link_.readExactly(1, kIndicateTimeoutMs, error);
    if (reply.isEmpty()) {
        owedBytes_.add(1); // it may still come
        return false;
    }
    // A wrong byte adds no debt, because the one byte asked for has arrived.
    return reply[0] == kIndicateReply ||
           fail(error, "Unexpected reply to INDICATE. Is this a MorvaVNA / KestelVNA Orlo?");
}

std::optional<quint32> MorvaVna::read(Opcode opcode, Register reg, QString* error) const
{
    if (!lineClean(error))
        return std::nullopt;
    // lineClean() has settled what was owed, so anything buffered now was not asked for and would
    // shift the value read below.
    link_.discardInput();
    link_.write(frame(opcode, reg));
    const QByteArray reply = link_.readExactly(valueBytes(opcode), kReadTimeoutMs, error);
    if (reply.size() < valueBytes(opcode)) {
        owedBytes_.add(valueBytes(opcode) - reply.size()); // the rest may still come
        return std::nullopt;
    }
    // Short values are padded with zero bytes to four, which leaves a little-endian number
    // unchanged: 34 12 becomes 34 12 00 00, or 4660.
    return qFromLittleEndian<quint32>(reply.leftJustified(sizeof(quint32), '\0').constData());
}

void MorvaVna::write(Opcode opcode, Register reg, quint64 value, QString* error)
{
    const QByteArray bytes = frame(opcode, reg, value);
    // A frame that checkWrite() refuses is not sent. Writes read no reply, so they add nothing to
    // owedBytes_.
    if (checkWrite(bytes, error))
        link_.write(bytes);
}

bool MorvaVna::readIdentity(Identity* identity, QString* error)
{
    const auto fetch = [&](Register reg, int& field) {
        const std::optional<quint32> value = read(Opcode::Read1, reg, error);
        field = int(value.value_or(0));
        return value.has_value();
    };
    // The chain stops at the first register that does not answer, so a silent device costs one
    // timeout instead of five.
    return fetch(Register::Variant, identity->variant) && fetch(Register::Protocol, identity->protocol) &&
           fetch(Register::HardwareRevision, identity->hardwareRevision) &&
           fetch(Register::FirmwareMajor, identity->firmwareMajor) &&
           fetch(Register::FirmwareMinor, identity->firmwareMinor);
}

/// Sets the device sweeping over the grid, with nothing older left in its FIFO or on the way. False when replies
/// that are still owed did not come, so that the line may still carry them.
bool MorvaVna::program(const Grid& grid, QString* error)
{
    resync();
    // The exchange clears the flag, so only the first sweep after open() pays for this pause.
    if (std::exchange(freshOpen_, false))
        QThread::msleep(kFirstSweepSettleMs);
    write(Opcode::Write8, Register::StartHz, grid.firstHz);
    write(Opcode::Write8, Register::StepHz, grid.stepHz);
    write(Opcode::Write2, Register::Points, grid.points);
    write(Opcode::Write2, Register::ValuesPerPoint, 1);
    // The FIFO is reset after the grid is written and before the line is cleared, so that records
    // of the previous sweep are dropped on both sides.
    write(Opcode::Write1, Register::DataFifo, 0);
    QThread::msleep(kFifoResetSettleMs);
    // An earlier sweep may have ended with records still owed. They have to be waited out before
    // discardInput(), which can't remove bytes that are yet to come.
    if (!dropOwedReplies())
        return fail(error, uncleanText());
    link_.discardInput();
    return true;
}

/// Waits for the replies that the device still owes, and drops them; a request waits so once at most.
bool MorvaVna::dropOwedReplies() const
{
    if (replaced_)
        return false;
    if (owedBytes_.isEmpty())
        return true;
    // Once a request has waited on a quiet line, it fails at once: the device may still send what it owes.
    if (waitGaveUp_)
        return false;
    // The wait is given identity_ so that it can tell the device that owes the replies from
    // another one answering on the port.
    const OwedWait wait = waitOutOwedReplies(link_, owedBytes_, identity_, [this] { return sweepCancelled(); });
    switch (wait.end) {
    case OwedWait::End::Clean:
        return true;
    case OwedWait::End::GaveUp:
        waitGaveUp_ = true;
        return false;
    case OwedWait::End::AnotherDevice:
        return anotherDeviceAnswers(wait.other);
    }
    return false;
}

/// What the device that owed the replies owed went with it. The driver that is opening goes on with the device that
/// answers now; one that was opened for the device that went has lost it.
bool MorvaVna::anotherDeviceAnswers(const Identity& other) const
{
    // info_ is filled only at the end of a successful open(), so until then there is no device
    // that this driver could lose.
    const bool opening = !info_.valid;
    logMessage(LogLevel::Info, QString("MorvaVNA: another device (variant %1, hw %2, fw %3.%4) answers on %5; what the "
                                       "one before it owed is dropped")
                                   .arg(other.variant)
                                   .arg(other.hardwareRevision)
                                   .arg(other.firmwareMajor)
                                   .arg(other.firmwareMinor)
                                   .arg(link_.portName()));
    // From here on lineClean() fails, connectionLost() is true, and close() files no debt for the
    // port.
    replaced_ = !opening;
    return opening;
}

QList<Record> MorvaVna::readRecords(RecordStream& stream, int count, int timeoutMs, QString* error)
{
    link_.write(frame(Opcode::ReadFifo, Register::DataFifo, count));
    // Booked before the read and reduced by what arrives, so a short read leaves exactly the rest
    // as owed.
    owedBytes_.asked(count);
    const qint64 receivedBefore = stream.recordsReceived();
    // The stream decides how many bytes to wait for, as it may hold back data between reads.
    const QByteArray bytes = link_.readExactly(stream.bytesFor(count), timeoutMs, error);
    owedBytes_.arrived(bytes.size());
    QList<Record> records = stream.feed(bytes);
    if (stream.takeMisalignment())
        records += drainUntilQuiet(stream);
    else if (bytes.isEmpty())
        records += stream.finish(); // nothing is on its way after the records that wait for the next one
    // Taken as a difference over the whole call, so records found by the drain or released by
    // finish() are counted too.
    mutableStats().records += stream.recordsReceived() - receivedBefore;
    mutableStats().badChecksums += std::ranges::count(records, Record::Fault::Checksum, &Record::fault);
    return records;
}

/// A byte lost or gained on the way leaves the end of the reply unknown, and gained ones may still be on their way.
/// Once the line is quiet, the next reply begins a record.
QList<Record> MorvaVna::drainUntilQuiet(RecordStream& stream)
{
    QList<Record> records;
    // A silent read ends the drain; the bound keeps a device that never stops sending from holding
    // the sweep here.
    for (int drains = 0; drains < kMaxDrains; ++drains) {
        const QByteArray bytes = link_.readExactly(kDrainBytes, kQuietMs);
        owedBytes_.arrived(bytes.size());
        if (bytes.isEmpty())
            break;
        records += stream.feed(bytes);
    }
    records += stream.restart();
    return records;
}

/// Drains the FIFO until every point is placed or more reads are unlikely to help. False when the sweep was
/// cancelled or the port has gone.
bool MorvaVna::collect(Collector& collector, int points, QString* error)
{
    // A reference, so the counts below move as records are added.
    const Collector::Tally& tally = collector.tally();
    // Four reads for each block, rounded up, and four more. With 101 points missing that is 4 ×
    // ((101 + 15) / 16) + 4 = 4 × 7 + 4 = 32.
    const int maxReads = 4 * ((collector.missing() + kBlockRecords - 1) / kBlockRecords) + 4;
    QElapsedTimer clock;
    clock.start();
    RecordStream stream(points);
    QString trace;

    // Empty reads count only in a row, since progress resets them. Running out of reads is no
    // error here; sweepLinear() judges what is missing.
    for (int reads = 0, emptyReads = 0; collector.missing() > 0 && emptyReads < kMaxEmptyReads; ++reads) {
        if (sweepCancelled())
            return fail(error, kSweepCancelledText);
        if (reads == maxReads)
            break;

        const int placedBefore = tally.placed;
        const int count = std::min(collector.missing(), kBlockRecords);
        // When all that is missing is the held record, the device may have measured its last: a quiet line then
        // confirms that nothing came after it.
        const std::optional<int> held = stream.heldIndex();
        const bool onlyHeld = held && collector.missing() == 1 && collector.lacks(*held);
        // The full allowance is for a device that is still measuring. After an empty read the
        // shorter retry applies, so a silent device does not cost it again on each try.
        const int timeoutMs = onlyHeld          ? kQuietMs
                              : emptyReads == 0 ? averaging_ * count * kRecordTimeoutMs + kReadTimeoutMs
                                                : kRetryTimeoutMs;
        for (const Record& record : readRecords(stream, count, timeoutMs))
            collector.add(record);
        if (trace.size() < kTraceLength && clock.elapsed() > kTraceAfterMs)
            trace += QString("%1/%2 ").arg(tally.placed).arg(clock.elapsed());

        // A read that brought only repeats or bad records counts as empty as well, because it
        // placed nothing.
        if (tally.placed == placedBefore) {
            if (link_.portVanished())
                return fail(error, kDisappeared);
            ++emptyReads;
            continue;
        }
        emptyReads = 0;
        // Once nothing is missing no partial is sent, as the caller is about to get the whole
        // sweep.
        if (collector.missing() > 0 && wantsPartial(tally.placed))
            deliverPartial(collector.placedPoints());
    }
    logProgress(tally, clock.elapsed(), trace);
    return true;
}

Sweep MorvaVna::sweepLinear(const Grid& grid, QString* error)
{
    QElapsedTimer clock;
    clock.start();
    if (!program(grid, error))
        return {};
    Collector collector(grid);
    if (!collect(collector, grid.points, error))
        return {};

    collector.fillGaps();
    // Logged before the sweep is judged, so a refused one leaves its counts in the log too.
    logAnomalies(collector, clock.elapsed());
    if (collector.tally().placed == 0)
        return noSweep(error, kNoDataText);
    // At most half of the points may be missing. Of 101 points, 50 missing pass, as 100 is not
    // above 101, while 51 missing give 102 and fail.
    if (const int missing = collector.missing(); 2 * missing > grid.points)
        return noSweep(error,
                       QString("device stopped answering (%1 of %2 points missing)").arg(missing).arg(grid.points));
    mutableStats().lastSweepMs = double(clock.elapsed());
    return collector.points();
}

/// The device sweeps a single point over and over; every good record is one more measurement.
Sweep MorvaVna::sweepCw(const Grid& grid, QString* error)
{
    QElapsedTimer clock;
    clock.start();
    // The device gets a grid of one point with no step; grid.points is the number of measurements
    // to gather from it.
    if (!program({grid.firstHz, 0, 1}, error))
        return {};
    ZeroSpanReads reads(link_, mutableStats(), owedBytes_, grid.frequency(0), fenceFor(identity_),
                        [this] { return sweepCancelled(); });
    QString timeoutText;

    for (int emptyReads = 0; reads.confirmed().size() < grid.points && emptyReads < kMaxCwEmptyReads;) {
        if (sweepCancelled())
            return noSweep(error, kSweepCancelledText);

        const qsizetype before = reads.measured();
        // Asks for no more than is still needed: 20 points are read as 8, 8 and 4.
        const int count = int(std::min<qsizetype>(grid.points - before, kCwBlockRecords));
        const bool whole = reads.read(count, emptyReads == 0 ? kReadTimeoutMs : kRetryTimeoutMs, &timeoutText);
        const qsizetype measured = reads.measured();
        const bool partialDue = measured > before && measured < grid.points && wantsPartial(int(measured));
        // A measurement counts only once confirm() has found the fence's answer where it belongs.
        // That is checked when a read came short or added nothing, when the goal is reached,
        // before a partial, and when confirmationDue() says so.
        if ((!whole || measured <= before || measured >= grid.points || partialDue || reads.confirmationDue()) &&
            !reads.confirm()) {
            // What the line still carries stays owed, for the next sweep to wait for.
            if (sweepCancelled())
                return noSweep(error, kSweepCancelledText);
            if (link_.portVanished())
                return noSweep(error, kDisappeared);
            // Leaving the loop is not yet failure: points confirmed earlier are still returned,
            // and this text is used only when there are none.
            timeoutText = kNoDataText;
            break;
        }

        // The count may also have fallen, as confirm() can drop records it can't vouch for, so
        // such a round is an empty one.
        if (reads.measured() <= before) {
            if (link_.portVanished())
                return noSweep(error, kDisappeared);
            ++emptyReads;
            continue;
        }
        emptyReads = 0;
        // Skipped when confirm() dropped some of the measurements, because the partial was due for
        // the larger count.
        if (partialDue && reads.confirmed().size() == measured)
            deliverPartial(reads.confirmed());
    }
    mutableStats().lastSweepMs = double(clock.elapsed());
    if (reads.confirmed().isEmpty())
        return noSweep(error, timeoutText);
    // Trims any surplus, but may return fewer points than asked for: if reads run dry with 30 of
    // 50 confirmed, those 30 are the sweep.
    return reads.confirmed().first(std::min<qsizetype>(reads.confirmed().size(), grid.points));
}
