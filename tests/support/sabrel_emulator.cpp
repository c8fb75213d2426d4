/*
 * Plays the device's end of a binary protocol. receive() cuts the input into checked frames, and
 * answer() has carryOut() act on each request and replies with Ack or Nack, followed by data where
 * asked. Settings, or a later Trigger, begin a sweep, and produce() then measures the rig point by
 * point at the set pace. Firmware takes a fixed order: Erase, then consecutive pages, then Apply.
 * Faults can silence, refuse or alter replies along the way.
 */
#include "tests/support/sabrel_emulator.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

#include <array>

namespace {

constexpr int kPageBytes = 256;
// Bounds one call of produce(): an untriggered sweep without pacing has another point ready at
// once, up to the point limit.
constexpr int kPointsPerTurn = 32;

void setWireFormat(QDataStream& stream)
{
    // QDataStream starts out big-endian and writes a float in 8 bytes, so both pack() and
    // configure() need these settings.
    stream.setByteOrder(QDataStream::LittleEndian);
    stream.setFloatingPointPrecision(QDataStream::SinglePrecision);
}

// The type of each argument sets its width: an int takes 4 bytes, a quint8 one. Dropping a cast at
// a call shifts all that follows.
template <typename... Values>
QByteArray pack(Values... values)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    setWireFormat(stream);
    (stream << ... << values);
    return bytes;
}

/// Bit by bit, so that it owes nothing to the library that the driver uses.
quint32 crc(const QByteArray& bytes, quint32 preset = 0xFFFFFFFF)
{
    quint32 value = preset;
    for (const char byte : bytes) {
        // The cast keeps a negative char from being sign-extended, which would disturb the upper
        // 24 bits.
        value ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            value = value >> 1 ^ (value & 1 ? 0xEDB88320 : 0);
    }
    return ~value;
}

} // namespace

SabrelEmulator::SabrelEmulator(MeasurementRig& rig, SabrelModel model)
    : rig_(rig)
    , model_(std::move(model))
{
}

SabrelModel SabrelEmulator::model() const
{
    const auto guard = lock();
    return model_;
}

void SabrelEmulator::setModel(SabrelModel model)
{
    const auto guard = lock();
    model_ = std::move(model);
}

void SabrelEmulator::setFaults(SabrelFaults faults)
{
    const auto guard = lock();
    faults_ = std::move(faults);
}

void SabrelEmulator::setPacing(double msPerPoint)
{
    const auto guard = lock();
    pacer_.setMsPerPoint(msPerPoint);
}

bool SabrelEmulator::isBetweenPacedPoints() const
{
    const auto guard = lock();
    return pacer_.isSlow() && state_.sweeping && measured_ < faults_.pointLimit;
}

SabrelEmulator::State SabrelEmulator::state() const
{
    const auto guard = lock();
    return state_;
}

QList<int> SabrelEmulator::takeRequests()
{
    const auto guard = lock();
    return std::exchange(requests_, {});
}

QByteArray SabrelEmulator::installedFirmware() const
{
    const auto guard = lock();
    return installed_;
}

QByteArray SabrelEmulator::frame(int type, const QByteArray& payload)
{
    // The length counts the whole frame: one start byte, two of length, one of type, the payload
    // and four of CRC. A 2-byte payload gives 10.
    const QByteArray body = pack(quint8(0x5A), quint16(payload.size() + 8), quint8(type)) + payload;
    return body + pack(crc(body));
}

QByteArray SabrelEmulator::infoPayload(const SabrelModel& model)
{
    const QByteArray version = pack(quint16(model.protocol), quint8(1), quint8(6), quint8(3));
    const QByteArray limits = pack(model.minHz, model.maxHz, model.minIfBandwidthHz, model.maxIfBandwidthHz,
                                   quint16(model.maxPoints), qint16(model.minPowerCdbm), qint16(model.maxPowerCdbm),
                                   quint32(15), quint32(110'000), quint8(64), quint64(18'000'000'000));
    if (model.protocol <= 9)
        return version + model.hwRevision + pack(quint32(0xA5A5A5A5)) + limits;
    return version + char(model.hwId) + model.hwRevision + limits + pack(quint8(model.ports), quint16(0));
}

QByteArray SabrelEmulator::pointPayload(int index, const SweepPoint& point)
{
    // Each stage has a reference of its own, which serves both ports and so carries their bits too.
    const Complex forward = std::polar(3e4, 0.37 * index);
    const Complex reverse = std::polar(2e4, 1.0 - 0.11 * index);
    // Dividing a value by the reference of its stage gives back the parameter. The references turn
    // with the index, so a reader that skips the division gets wrong phases.
    const std::array values{forward, point.s11 * forward, point.s21 * forward, point.s12 * reverse, point.s22 * reverse,
                            reverse};
    const auto parts = [&values](auto part) {
        return std::apply([&part](auto... value) { return pack(float(part(value))...); }, values);
    };
    return pack(quint64(point.freq), qint16(-1000), quint16(index)) +
           parts([](Complex value) { return value.real(); }) + parts([](Complex value) { return value.imag(); }) +
           QByteArray::fromHex("130102212233");
}

QByteArray SabrelEmulator::firmwareFile(int fpgaBytes, int cpuBytes, const QByteArray& magic)
{
    QByteArray images(fpgaBytes + cpuBytes, Qt::Uninitialized);
    std::minstd_rand random;
    for (char& byte : images)
        byte = char(random() >> 8);
    // The images begin at 24 for a magic of 4 bytes, as five 4-byte fields follow it. The checksum
    // covers both images, but neither header nor padding.
    const QByteArray file = magic + pack(24, fpgaBytes, 24 + fpgaBytes, cpuBytes, crc(images, 0)) + images;
    // Images of 1000 and 500 bytes make 1524 with the header, padded to 6 pages or 1536 bytes,
    // since writePage() refuses a partial page.
    return file.leftJustified((file.size() + kPageBytes - 1) / kPageBytes * kPageBytes, '\xFF');
}

QByteArray SabrelEmulator::receive(const QByteArray& bytes)
{
    input_ += bytes;
    QByteArray replies;
    while (input_.size() >= 8) {
        const int length = qFromLittleEndian<quint16>(input_.constData() + 1);
        if (input_.size() < length)
            break;
        const int type = quint8(input_[3]);
        const QByteArray payload = input_.mid(4, length - 8);
        // Building the frame again from type and payload checks start byte, length and CRC at
        // once. On a mismatch one byte is dropped without a reply, and the search resumes at the
        // next.
        const bool intact = input_.startsWith(frame(type, payload));
        input_.remove(0, intact ? length : 1);
        if (intact)
            replies += answer(type, payload);
    }
    return replies;
}

QByteArray SabrelEmulator::produce()
{
    QByteArray frames;
    // takePoint() comes last because it counts the point it grants; tested earlier, it could count
    // one that is not sent.
    for (int i = 0; i < kPointsPerTurn && state_.sweeping && measured_ < faults_.pointLimit && pacer_.takePoint(); ++i)
        frames += nextPoint();
    return frames;
}

QByteArray SabrelEmulator::answer(int type, const QByteArray& payload)
{
    requests_.append(type);
    if (faults_.ignored.contains(type))
        return {};
    const bool accepted = !faults_.rejected.contains(type) && carryOut(type, payload);
    QByteArray frames = frame(accepted ? Ack : Nack);
    if (accepted && type == AskInfo)
        frames += frame(Info, infoPayload(model_));
    if (accepted && type == AskStatus)
        frames += statusFrame();
    if (faults_.tamperReply)
        faults_.tamperReply(type, frames);
    return frames;
}

bool SabrelEmulator::carryOut(int type, const QByteArray& payload)
{
    switch (type) {
    case AskInfo:
        return payload == pack(quint16(14));
    case AskStatus:
        return true;
    case Idle:
        state_.sweeping = false;
        return true;
    case Settings:
        return configure(payload);
    case Trigger:
        if (state_.triggered)
            beginSweep();
        return state_.triggered;
    case Erase:
        storage_.clear();
        erased_ = !state_.sweeping;
        return erased_;
    case Page:
        return writePage(payload);
    case Apply:
        // The exchange uses up the erasure, so a second Apply or further pages need a new Erase
        // first.
        if (!std::exchange(erased_, false))
            return false;
        installed_ = storage_;
        model_.protocol = 14;
        return true;
    default:
        return false;
    }
}

bool SabrelEmulator::configure(const QByteArray& payload)
{
    QDataStream stream(payload);
    setWireFormat(stream);
    State wanted;
    quint8 flags = 0;
    stream >> wanted.startHz >> wanted.stopHz >> wanted.points >> wanted.ifBandwidthHz >> wanted.powerCdbm >> flags;
    // Just bit 0 of the flags is free, so 0x0C and 0x0D pass. The tail must match exactly, which
    // also fixes the payload's length. nextPoint() divides by points - 1, hence at least 2 points.
    if (model_.protocol != 14 || (flags & ~1) != 0x0C ||
        payload.mid(25) != pack(quint16(0x41), wanted.powerCdbm, quint16(0)) || wanted.points < 2 ||
        wanted.points > model_.maxPoints || wanted.startHz > wanted.stopHz)
        return false;
    state_ = wanted;
    state_.triggered = flags & 1;
    if (!state_.triggered)
        beginSweep();
    return true;
}

bool SabrelEmulator::writePage(const QByteArray& payload)
{
    // The leading offset must equal the bytes stored so far: 0, then 256, then 512. A page sent
    // twice or out of order is refused.
    if (!erased_ || payload.size() != 4 + kPageBytes || !payload.startsWith(pack(quint32(storage_.size()))))
        return false;
    storage_ += payload.sliced(4);
    return true;
}

void SabrelEmulator::beginSweep()
{
    state_.sweeping = true;
    measured_ = 0;
    // Without this, time spent idle would count towards the pace and release a burst of points.
    pacer_.restart();
}

QByteArray SabrelEmulator::nextPoint()
{
    // measured_ runs on over repeated passes, so the point limit counts them together. With 11
    // points, the twelfth reading is index 0 again.
    const int index = int(measured_++ % state_.points);
    const auto hz = double(state_.startHz + (state_.stopHz - state_.startHz) * index / (state_.points - 1));
    SweepPoint point = rig_.measure(hz);
    point.freq = hz;
    QByteArray frames = frame(Point, pointPayload(index, point));
    if (!model_.datapointCrc)
        frames.replace(frames.size() - 4, 4, pack(quint32(0)));
    if (faults_.tamperPoint)
        faults_.tamperPoint(index, frames);

    if (index < state_.points - 1)
        return frames;
    state_.sweeping = !state_.triggered;
    // The status goes out ahead of the last point, so a reader meets a frame of another type
    // before the sweep is complete.
    return statusFrame() + frames;
}

QByteArray SabrelEmulator::statusFrame() const
{
    QByteArray payload(4, '\x07');
    // The other bytes stay at 7, which is what a reader gets from the wrong position.
    payload[model_.hwId == 1 ? 3 : 1] = char(model_.temperatureC);
    return frame(Status, payload);
}
