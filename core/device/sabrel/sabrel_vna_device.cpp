/*
 * Drives a SabrelVNA over a packet link: it identifies the device, turns a sweep request into
 * settings and collected data points, and writes firmware. Opening reads the device information,
 * on which the limits, the protocol check and the layout of a status packet depend. A sweep is
 * checked against those limits, then started by a trigger or by free running, and its points are
 * collected until none is missing or time runs out. `idle_` and `lastSettings_` carry the device's
 * supposed state from one sweep to the next, so anything that stops the device or closes the link
 * must reset them.
 */
#include "core/device/sabrel/sabrel_vna_device.h"

#include "core/base/error_text.h"
#include "core/base/log.h"
#include "core/device/driver_errors.h"
#include "core/device/sabrel/sabrel_collector.h"
#include "core/device/sabrel/sabrel_firmware.h"
#include "core/device/sabrel/sabrel_usb_transport.h"

#include <QThread>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Type = SabrelPacketType;

constexpr int kDeviceInfoTimeoutMs = 5000;
constexpr int kStatusTimeoutMs = 3000;
constexpr int kQuietAtOpenMs = 50;
constexpr int kQuietMs = 20;
constexpr int kSettleMs = 120;

// A timeout bounds the whole wait; a window bounds a single receive within it.
constexpr int kTriggerTimeoutMs = 1500;
constexpr int kTriggerWindowMs = 250;
constexpr int kJoinTimeoutMs = 700;
constexpr int kJoinWindowMs = 200;
constexpr int kCollectWindowMs = 3000;

constexpr int kStopTimeoutMs = 2000;
constexpr int kEraseTimeoutMs = 20'000;
constexpr int kPageTimeoutMs = 2000;
constexpr int kApplyTimeoutMs = 10'000;
// Erasing ends at 0.02 and the last page at 0.98; the rest is left for applying, and
// updateFirmware() reports 1.0 itself.
constexpr double kProgressErased = 0.02;
constexpr double kProgressOfPages = 0.96;

SabrelPacket deviceInfoRequest()
{
    return {Type::RequestDeviceInfo, littleEndianBytes(SabrelVnaDevice::kProtocolVersion)};
}

bool threadIsStopping()
{
    return QThread::currentThread()->isInterruptionRequested();
}

// Later code relies on these limits without testing them again: std::clamp() needs a lower bound
// that is not above the upper one, sweepTimeoutMs() divides by a bandwidth held as int, and a
// sweep has at least 2 points.
bool hasSaneLimits(const SabrelDeviceInfo& device)
{
    return device.maxPoints > 1 && device.minHz <= device.maxHz && device.minIfBandwidthHz > 0 &&
           device.minIfBandwidthHz <= device.maxIfBandwidthHz && std::in_range<int>(device.maxIfBandwidthHz) &&
           device.minPowerCdbm <= device.maxPowerCdbm && device.ports > 1;
}

VnaInfo describe(const SabrelDeviceInfo& device)
{
    VnaInfo info;
    info.name = "SabrelVNA";
    info.fwMajor = device.fwMajor;
    info.fwMinor = device.fwMinor;
    info.maxPoints = 0;
    info.minHz = double(device.minHz);
    info.maxHz = double(device.maxHz);
    info.fullRangeMaxHz = info.maxHz;
    info.hwRevision = device.hwRevision;
    info.hwId = device.hwId;
    info.protocol = device.protocol;
    info.valid = true;
    // For any other protocol `maxPoints` stays 0 and the power limits keep their defaults. The
    // device gives power in hundredths of a dBm, so -4000 becomes -40.0.
    if (device.protocol == SabrelVnaDevice::kProtocolVersion) {
        info.maxPoints = device.maxPoints;
        info.minPowerDbm = device.minPowerCdbm / 100.0;
        info.maxPowerDbm = device.maxPowerCdbm / 100.0;
    }
    return info;
}

/// Safe for any range that a device may claim, up to the largest 64-bit number.
quint64 wholeHz(double hz)
{
    // Converting a double of 2^64 or more to quint64 is undefined, and a limit close to the top of
    // quint64 rounds up to exactly 2^64 when it becomes a double.
    return hz < 0x1p64 ? quint64(std::round(hz)) : std::numeric_limits<quint64>::max();
}

// Allows at least 50 ms a point, more below 50 Hz, plus 5 s. 201 points at 10 Hz get 201 * 250 +
// 5000 = 55250 ms; at 1000 Hz the quotient is only 2, so they get 201 * 50 + 5000 = 15050 ms.
qint64 sweepTimeoutMs(qint64 points, int ifBandwidthHz)
{
    return points * std::max(2500 / ifBandwidthHz, 50) + 5000;
}

} // namespace

SabrelVnaDevice::SabrelVnaDevice()
    : SabrelVnaDevice(std::make_unique<SabrelUsbTransport>())
{
}

// The status callback uses `deviceInfo_` and `temperatureC_`, which are constructed after `link_`,
// so it must not run before construction is over. It and `cancelTest_` hold `this`, which ties
// them to this very object.
SabrelVnaDevice::SabrelVnaDevice(std::unique_ptr<SabrelTransport> transport)
    : link_(
          std::move(transport), [this](const QByteArray& status) { updateTemperature(status); },
          mutableStats().badChecksums)
{
}

QStringList SabrelVnaDevice::listSerialNumbers()
{
    return listSerialNumbers(SabrelUsbTransport());
}

QStringList SabrelVnaDevice::listSerialNumbers(const SabrelTransport& transport)
{
    QStringList serials;
    for (const UsbId id : kSabrelVnaUsbIds)
        serials += transport.serialNumbers(id);
    // Equal entries merge, so several devices with unreadable numbers show up as a single empty
    // entry.
    serials.removeDuplicates();
    return serials;
}

bool SabrelVnaDevice::open(const QString& serial, QString* error)
{
    close();
    if (!link_.open(serial, error))
        return false;
    // Taken from the transport, because `serial` may be empty and then does not say which device
    // was found.
    usbSerial_ = link_.transport().serialNumber();
    setKind(DeviceKind::Sabrel);
    if (!readDeviceInfo(error)) {
        closeLink();
        return false;
    }
    info_ = describe(deviceInfo_);
    // Has to follow describe(): both setters look at `info_`, and they do nothing for a device of
    // another protocol.
    setIfBandwidth(kDefaultIfBandwidthHz);
    setPower(kDefaultPowerDbm);
    return true;
}

void SabrelVnaDevice::close()
{
    // Stops a device that would otherwise go on sweeping with nobody listening. The result is
    // ignored, since the link is closed either way.
    if (isOpen() && speaksOurProtocol())
        link_.sendPacket(Type::SetIdle);
    closeLink();
}

void SabrelVnaDevice::pause()
{
    if (isOpen() && speaksOurProtocol() && !idle_)
        link_.sendPacket(Type::SetIdle);
    resume();
}

/// The device has no sweep of its own to return to; the next one only has to send its settings again.
void SabrelVnaDevice::resume()
{
    idle_ = true;
    lastSettings_.reset();
}

Sweep SabrelVnaDevice::sweep(double startHz, double stopHz, int points, QString* error)
{
    if (!checkSweep(startHz, stopHz, error))
        return {};
    // The clamp needs `maxPoints` of at least 2, which checkSweep() ensures by refusing other
    // protocols. A request for 1 point becomes 2, and -10 dBm is sent as -1000.
    SabrelSweepSettings settings{.startHz = wholeHz(startHz),
                                 .stopHz = wholeHz(stopHz),
                                 .points = quint16(std::clamp(points, 2, info_.maxPoints)),
                                 .ifBandwidthHz = quint32(ifBandwidthHz_),
                                 .powerCdbm = qint16(std::lround(100.0 * powerDbm_)),
                                 .triggered = useTriggeredSweep_};
    std::optional<SabrelPacket> firstPoint;
    if (!(settings.triggered ? startTriggered(&settings, &firstPoint, error)
                             : startFreeRunning(settings, &firstPoint, error)))
        return {};

    // Only continuous sweeping of a free-running device saves time by not waiting for point 0.
    const bool needSync = settings.triggered || !continuousMode_;
    SabrelCollector collector(settings.points,
                              needSync ? SabrelCollector::Source::OneSweep : SabrelCollector::Source::Latest);
    // Timed from here, so settling and the wait for a trigger's first point do not count towards
    // the sweep time.
    const qint64 startMs = link_.nowMs();
    if (!collect(collector, firstPoint, error))
        return {};
    // A triggered device counts as idle after its one sweep, while a free-running one goes on.
    // `lastSettings_` is kept in both cases, so an unchanged next sweep needs only a trigger or
    // can join the running one.
    idle_ = settings.triggered;
    mutableStats().lastSweepMs = double(link_.nowMs() - startMs);
    return collector.points();
}

QList<int> SabrelVnaDevice::supportedIfBandwidths() const
{
    const int lowest = int(deviceInfo_.minIfBandwidthHz);
    const int highest = int(deviceInfo_.maxIfBandwidthHz);
    if (lowest <= 0 || highest < lowest)
        return {};
    // The list rises strictly and includes both limits. For 100 to 25000 Hz it is 100, 300, 1000,
    // 3000, 10000, 20000, 25000: the fixed 100 is no larger than the last entry, and 50000 is
    // above the limit.
    QList<int> bandwidths{lowest};
    for (const int hz : {100, 300, 1000, 3000, 10'000, 20'000, 50'000, highest}) {
        if (hz > bandwidths.last() && hz <= highest)
            bandwidths.append(hz);
    }
    return bandwidths;
}

void SabrelVnaDevice::setIfBandwidth(int hz)
{
    // For another protocol the limits were never checked, so there is nothing to clamp to and the
    // old value stays.
    if (info_.protocol == kProtocolVersion)
        ifBandwidthHz_ = std::clamp(hz, int(deviceInfo_.minIfBandwidthHz), int(deviceInfo_.maxIfBandwidthHz));
}

void SabrelVnaDevice::setPower(double dBm)
{
    // std::clamp() would let NaN through, and the conversion to an integer in sweep() has no
    // meaningful result for it.
    if (info_.protocol == kProtocolVersion && std::isfinite(dBm))
        powerDbm_ = std::clamp(dBm, info_.minPowerDbm, info_.maxPowerDbm);
}

bool SabrelVnaDevice::screenshot(Screenshot* /*out*/, QString* error)
{
    return fail(error, "SabrelVNA does not provide a screen capture.");
}

bool SabrelVnaDevice::setClock(qint64 /*secsSinceEpoch*/, QString* error)
{
    return fail(error, "SabrelVNA has no clock to synchronise.");
}

bool SabrelVnaDevice::updateFirmware(const QByteArray& image, const std::function<void(double)>& progress,
                                     QString* error)
{
    if (!isOpen() || link_.failed())
        return fail(error, "SabrelVNA is not connected.");
    if (!checkSabrelFirmwareFile(image, deviceInfo_.hwId, deviceInfo_.hwRevision, error, !speaksOurProtocol()))
        return false;

    // Calling an empty std::function throws, so writeFirmware() gets this wrapper, which it can
    // call without a test.
    const auto report = [&progress](double fraction) {
        if (progress)
            progress(fraction);
    };
    const bool updated = confirmIdentity(error) && writeFirmware(image, report, error);
    // Also after a failure, because the firmware storage may by then be erased or only partly
    // written.
    closeLink();
    if (updated)
        report(1.0);
    return updated;
}

bool SabrelVnaDevice::readDeviceInfo(QString* error)
{
    // The device may still be sweeping for an earlier session. It is stopped first and its
    // leftover packets are dropped, so that they do not get in the way of the reply.
    if (!link_.sendPacket(Type::SetIdle, {}, error))
        return false;
    link_.discardInput(kQuietAtOpenMs);

    SabrelPacket reply;
    if (!link_.requestPacket(deviceInfoRequest(), Type::DeviceInfo, &reply, kDeviceInfoTimeoutMs, error,
                             threadIsStopping))
        return false;
    if (!decodeDeviceInfo(reply.payload, &deviceInfo_))
        return fail(error, "Invalid SabrelVNA DeviceInfo payload.");
    // Success without a look at the limits: the device stays open for an update, and checkSweep()
    // refuses to measure with it.
    if (!speaksOurProtocol()) {
        logMessage(LogLevel::Warning, QString("SabrelVNA reports protocol %1. Quarlyn requires protocol %2. "
                                              "Update the device firmware to enable measurements.")
                                          .arg(deviceInfo_.protocol)
                                          .arg(kProtocolVersion));
        return true;
    }
    if (!hasSaneLimits(deviceInfo_))
        return fail(error, "Invalid SabrelVNA sweep capabilities.");

    // The reply is not read here, since status payloads go to updateTemperature() through the
    // link's callback. The request has to come after the device information, which tells that
    // method where the temperature is.
    if (!link_.requestPacket({Type::RequestStatus, {}}, Type::Status, &reply, kStatusTimeoutMs, error,
                             threadIsStopping))
        return false;
    link_.discardInput(kQuietMs);
    return true;
}

void SabrelVnaDevice::updateTemperature(const QByteArray& statusPayload)
{
    // The layout depends on the hardware, so a status that arrives before the device information cannot be read.
    const int index = deviceInfo_.hwId == 1 ? 3 : 1;
    // Hardware 1 has the temperature in the fourth byte, other hardware in the second. A payload
    // too short for it leaves the last value in place.
    if (deviceInfo_.protocol != 0 && index < statusPayload.size())
        temperatureC_ = quint8(statusPayload[index]);
}

// Sends nothing to the device, unlike close(), and forgets what the device was set to, since the
// next one opened may be another.
void SabrelVnaDevice::closeLink()
{
    link_.close();
    resume();
}

bool SabrelVnaDevice::checkSweep(double startHz, double stopHz, QString* error) const
{
    if (!isOpen())
        return fail(error, kNotConnectedText);
    if (!speaksOurProtocol()) {
        return fail(error, QString("SabrelVNA protocol %1 cannot sweep with host protocol %2. "
                                   "Update the device firmware first.")
                               .arg(deviceInfo_.protocol)
                               .arg(kProtocolVersion));
    }
    // Equal ends are accepted, which gives a sweep that stays at one frequency.
    const bool inRange = info_.minHz <= startHz && startHz <= stopHz && stopHz <= info_.maxHz; // false for NaN
    return inRange || fail(error, "The sweep range exceeds SabrelVNA capabilities.");
}

bool SabrelVnaDevice::sendSweepSettings(const SabrelSweepSettings& settings, QString* error)
{
    // A device that is still sweeping gets new settings without this pause; collect() then drops
    // the old points until the acknowledgement.
    if (idle_) {
        // Let an earlier sweep run out, so that none of its points and acknowledgements is taken for this one's.
        link_.transport().sleep(kSettleMs);
        link_.discardInput(kQuietMs);
    }
    if (sweepCancelled())
        return abandonSweep(kSweepCancelledText, error);
    if (!link_.sendPacket(Type::SweepSettings, encodeSweepSettings(settings), error))
        return false;
    // Noted before the device has answered. If it rejects the settings, collect() abandons the
    // sweep, and that clears both again.
    idle_ = false;
    lastSettings_ = settings;
    return true;
}

/// Tries twice. A device that still does not start is set running freely, and `settings` then says so.
bool SabrelVnaDevice::startTriggered(SabrelSweepSettings* settings, std::optional<SabrelPacket>* firstPoint,
                                     QString* error)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        // With unchanged settings the first attempt sends a trigger alone.
        if (lastSettings_ != *settings && !sendSweepSettings(*settings, error))
            return false;
        *firstPoint = startTriggeredSweep();
        if (*firstPoint)
            return true;
        if (sweepCancelled())
            return abandonSweep(kSweepCancelledText, error);
        // Makes the second attempt send the settings again before its trigger, in case the device
        // has lost them.
        lastSettings_.reset();
    }
    useTriggeredSweep_ = false;
    // sweep() reads this flag afterwards to choose the collector's source and to decide whether
    // the device is left idle.
    settings->triggered = false;
    return sendSweepSettings(*settings, error);
}

bool SabrelVnaDevice::startFreeRunning(const SabrelSweepSettings& settings, std::optional<SabrelPacket>* firstPoint,
                                       QString* error)
{
    if (lastSettings_ == settings) {
        *firstPoint = joinRunningSweep();
        if (*firstPoint)
            return true;
        // The device was thought to be sweeping but sent no point. Stopping it marks it idle, so
        // the settings go out again after the settling time. A cancelled join also gets here, and
        // sendSweepSettings() then ends it.
        pause();
    }
    return sendSweepSettings(settings, error);
}

/// The sweep's first data point, unless the device refuses or ignores the trigger.
std::optional<SabrelPacket> SabrelVnaDevice::startTriggeredSweep()
{
    if (!link_.sendPacket(Type::Trigger))
        return std::nullopt;
    // From here on the device may be sweeping even if no point ever arrives, so a later pause()
    // has to send SetIdle.
    idle_ = false;
    const qint64 deadlineMs = link_.nowMs() + kTriggerTimeoutMs;
    SabrelPacket packet;
    // An empty window only leads to the next one, until 1500 ms are over. Other packets, such as
    // the acknowledgement of the settings, are passed over.
    while (const int windowMs = link_.windowUntil(deadlineMs, kTriggerWindowMs)) {
        if (!link_.receivePacket(&packet, windowMs, nullptr, cancelTest_)) {
            if (sweepCancelled() || link_.failed())
                break;
        } else if (packet.type == Type::Datapoint) {
            return packet;
        } else if (packet.type == Type::Nack) {
            break;
        }
    }
    return std::nullopt;
}

/// The next data point of a device that should still be sweeping.
std::optional<SabrelPacket> SabrelVnaDevice::joinRunningSweep()
{
    const qint64 deadlineMs = link_.nowMs() + kJoinTimeoutMs;
    SabrelPacket packet;
    // Here a single window without a packet ends the wait, as a running sweep should not fall
    // silent. The deadline stops a stream of other packets; a receive begun just before it can
    // stretch the wait to about 900 ms.
    while (link_.nowMs() < deadlineMs && link_.receivePacket(&packet, kJoinWindowMs, nullptr, cancelTest_)) {
        if (packet.type == Type::Datapoint)
            return packet;
    }
    return std::nullopt;
}

bool SabrelVnaDevice::collect(SabrelCollector& collector, const std::optional<SabrelPacket>& firstPoint, QString* error)
{
    const qint64 deadlineMs = link_.nowMs() + sweepTimeoutMs(collector.points().size(), ifBandwidthHz_);
    // Points that arrive before the settings are acknowledged still belong to the previous ones.
    bool acknowledged = firstPoint.has_value();
    if (firstPoint)
        store(collector, firstPoint->payload);

    SabrelPacket packet;
    QString receiveError;
    while (!collector.isComplete()) {
        const int windowMs = link_.windowUntil(deadlineMs, kCollectWindowMs);
        if (windowMs == 0) {
            // After this connectionLost() reports the link as failed, which a cancelled or
            // rejected sweep does not cause by itself.
            link_.markFailed();
            return abandonSweep("SabrelVNA sweep timed out.", error);
        }
        if (!link_.receivePacket(&packet, windowMs, &receiveError, cancelTest_)) {
            if (sweepCancelled())
                return abandonSweep(kSweepCancelledText, error);
            if (link_.failed())
                return fail(error, receiveError);
            // Silence before the acknowledgement means that the settings got no answer, so the
            // sweep ends. Later an empty window is tolerated, and only the overall deadline
            // counts.
            if (!acknowledged)
                return abandonSweep(receiveError, error);
        } else if (packet.type == Type::Nack) {
            return abandonSweep("SabrelVNA rejected sweep settings.", error);
        } else if (packet.type == Type::Ack) {
            acknowledged = true;
        } else if (packet.type == Type::Datapoint && acknowledged) {
            store(collector, packet.payload);
        }
    }
    return true;
}

void SabrelVnaDevice::store(SabrelCollector& collector, const QByteArray& payload)
{
    // A payload that the collector does not accept is neither counted nor a reason for a partial
    // delivery.
    if (!collector.add(payload))
        return;
    ++mutableStats().records;
    // Only the gap-free start of the sweep is delivered. The complete sweep is left out, because
    // sweep() returns it.
    if (!collector.isComplete() && collector.contiguous() > 0 && wantsPartial(collector.contiguous()))
        deliverPartial(collector.points().first(collector.contiguous()));
}

bool SabrelVnaDevice::abandonSweep(const QString& reason, QString* error)
{
    // Stops the device if it may be sweeping and forgets its settings, so the next sweep starts
    // from a known state.
    pause();
    return fail(error, reason);
}

/// The file was checked against the identity read at opening; make sure that this still is that device.
bool SabrelVnaDevice::confirmIdentity(QString* error)
{
    SabrelPacket reply;
    // No stop test is passed, unlike at opening, so a request to stop the thread does not end this
    // wait through one.
    if (!link_.requestPacket(deviceInfoRequest(), Type::DeviceInfo, &reply, kDeviceInfoTimeoutMs, error))
        return false;
    // Decoded into a local, so `deviceInfo_` remains what the file was checked against.
    SabrelDeviceInfo now;
    const bool same = decodeDeviceInfo(reply.payload, &now) && now.protocol == deviceInfo_.protocol &&
                      now.hwId == deviceInfo_.hwId && now.hwRevision == deviceInfo_.hwRevision;
    return same || fail(error, "SabrelVNA device identification changed before the firmware update.");
}

bool SabrelVnaDevice::writeFirmware(const QByteArray& image, const std::function<void(double)>& progress,
                                    QString* error)
{
    progress(0.0);
    // Each step must be acknowledged before the next is sent, so nothing is erased while the
    // device may still be sweeping.
    if (!link_.acknowledgedStep({Type::SetIdle, {}}, kStopTimeoutMs, "stopping the sweep", error) ||
        !link_.acknowledgedStep({Type::EraseFirmware, {}}, kEraseTimeoutMs, "erasing firmware storage", error))
        return false;
    progress(kProgressErased);

    for (qsizetype offset = 0; offset < image.size(); offset += kSabrelFirmwarePageBytes) {
        // A page is preceded by its offset, lowest byte first: 0x1200 goes out as 00 12 00 00. The
        // image must be a whole number of pages, as sliced() may not reach past its end.
        const QByteArray page = littleEndianBytes(quint32(offset)) + image.sliced(offset, kSabrelFirmwarePageBytes);
        const QString stepName = QString("writing firmware page at byte %1").arg(offset);
        if (!link_.acknowledgedStep({Type::FirmwarePage, page}, kPageTimeoutMs, stepName, error))
            return false;
        // Counts the page just written: halfway through the image this gives 0.02 + 0.96 * 0.5 =
        // 0.50.
        progress(kProgressErased + kProgressOfPages * double(offset + kSabrelFirmwarePageBytes) / double(image.size()));
    }
    // Reached only when every page has been acknowledged, so a partly written image is never
    // applied from here.
    return link_.acknowledgedStep({Type::ApplyFirmware, {}}, kApplyTimeoutMs, "applying the firmware", error);
}
