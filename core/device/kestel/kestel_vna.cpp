/*
 * Drives a KestelVNA through its text console, one command and one whole reply at a time. `open`
 * asks for the identity, version and bandwidth, and what it stores decides later which sweep
 * commands, point limit, bandwidth table and screen size apply. Nearly everything goes through
 * `command`, which waits for the prompt; only `screenshot` reads binary data from the link itself,
 * and it must use up the prompt afterwards. The reply texts are interpreted by the functions of
 * the protocol header.
 */
#include "core/device/kestel/kestel_vna.h"

#include "core/base/error_text.h"
#include "core/base/log.h"
#include "core/device/driver_errors.h"

#include <QDateTime>
#include <QSize>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCommandMs = 3000;
constexpr int kQueryMs = 4000;
constexpr int kScanMs = 60'000;
constexpr int kDumpMs = 15'000;
constexpr int kImageStartMs = 6000;
constexpr int kImageMs = 15'000;
constexpr int kPromptAfterImageMs = 1000;
// Read ahead of the other pixels, so that a wrong format is noticed without waiting for a full raw
// image that would not come.
constexpr int kImageStartBytes = 16;
constexpr int kMaxPower = 3;

/// Why a capture that begins with these bytes cannot be shown; empty for raw pixels.
QString imageRefusal(const QByteArray& start)
{
    switch (sniffImageFormat(start)) {
    case ImageFormat::Bmp:
        return "The device sent a compressed screenshot (BMP/RLE8), not raw pixels. Switch its screenshot format back "
               "to the uncompressed one.";
    case ImageFormat::Tiff:
        return "The device sent a TIFF screenshot instead of raw pixels. Set the screenshot format on the device to "
               "BMP and try again.";
    case ImageFormat::Raw:
    case ImageFormat::NoData:
        break;
    }
    return {};
}

} // namespace

KestelVna::KestelVna(LinkOptions options)
    : link_(std::move(options))
{
}

std::optional<QStringList> KestelVna::command(const QString& text, int timeoutMs, QString* error)
{
    // Bytes left over from an earlier exchange, such as a reply that came after its timeout, would
    // otherwise be read as the answer to this command.
    link_.discardInput();
    link_.write(text.toUtf8() + '\r');

    QString linkError;
    const QByteArray reply = link_.readUntil(kKestelPrompt, timeoutMs, &linkError);
    if (linkError.isEmpty())
        return kestelReplyLines(reply, text);
    fail(error, linkError);
    return std::nullopt;
}

QStringList KestelVna::query(const QString& text, int timeoutMs)
{
    // A failed command looks like an empty reply, which the parsers turn into zeros. Use this only
    // where an answer is optional.
    return command(text, timeoutMs).value_or(QStringList());
}

bool KestelVna::open(const QString& port, QString* error)
{
    if (!link_.open(port, error))
        return false;
    // Only "info" must be answered. Without a version the driver falls back to 0.0.0 and thus to
    // the plain "sweep" command; without a bandwidth report the base rate stays 0 and no
    // bandwidths are listed.
    const std::optional<QStringList> identity = command("info", kQueryMs, error);
    if (!identity)
        return false;
    const KestelVersion version = parseKestelVersion(query("version", kQueryMs));
    const KestelBandwidthReport bandwidth = parseKestelBandwidth(query("bandwidth", kCommandMs));

    largeModel_ = isLargeKestel(*identity);
    sweepMethod_ = version.sweepMethod();
    ifBaseHz_ = bandwidth.baseHz;
    currentIfBandwidthHz_ = bandwidth.currentHz;
    info_.name = largeModel_ ? "KestelVNA-R9" : "KestelVNA-R";
    info_.fwMajor = version.major;
    info_.fwMinor = version.minor;
    info_.maxPoints = largeModel_ ? 401 : 101;
    info_.fullRangeMaxHz = 1.5e9;
    setKind(DeviceKind::Kestel);

    logMessage(LogLevel::Info, QString("%1 (fw %2.%3.%4, max %5 points, IF bandwidth %6 Hz, method %7)")
                                   .arg(info_.name)
                                   .arg(version.major)
                                   .arg(version.minor)
                                   .arg(version.patch)
                                   .arg(info_.maxPoints)
                                   .arg(ifBaseHz_)
                                   .arg(sweepMethodName(sweepMethod_)));
    return true;
}

void KestelVna::pause()
{
    // The reply is of no interest, but waiting for its prompt keeps the next command from starting
    // too early.
    command("pause", kCommandMs);
}

void KestelVna::resume()
{
    command("resume", kCommandMs);
}

Sweep KestelVna::sweep(double startHz, double stopHz, int points, QString* error)
{
    // A request for 1001 points becomes 101 on the small model and 401 on the large one. `toSweep`
    // later compares the columns with this clamped number, not with the caller's.
    const int asked = std::clamp(points, 2, info_.maxPoints);
    const qint64 start = std::llround(startHz);
    const qint64 stop = std::llround(stopHz);
    const QString range = QString("%1 %2 %3").arg(start).arg(stop).arg(asked);

    const std::optional<KestelSweepData> data =
        sweepMethod_ == SweepMethod::ScanMask ? scanWithMask(range, error) : measureAndDump(range, error);
    if (!data)
        return {};
    logMessage(LogLevel::Info, QString("KestelVNA sweep: %1 freqs, %2 S11, %3 S21 samples")
                                   .arg(data->freqs.size())
                                   .arg(data->s11.size())
                                   .arg(data->s21.size()));

    const Sweep result = data->toSweep(start, stop, asked);
    // Only an empty result counts as an error here. A sweep with some points missing is returned
    // with the error cleared, so the caller has to compare the number of points with what it asked
    // for.
    if (result.isEmpty())
        fail(error, "The device returned no sweep data (check the serial protocol in the log).");
    else if (error)
        error->clear();
    return result;
}

std::optional<KestelSweepData> KestelVna::scanWithMask(const QString& range, QString* error)
{
    // From its lowest bit up the mask asks for the frequency, S11, S21, and for leaving out the device's calibration.
    const auto freqs = command(QString("scan %1 0b001").arg(range), kScanMs, error);
    if (!freqs)
        return std::nullopt;
    // 0b110 asks for S11 and S21; 0b1110 also sets the bit that leaves out the device's
    // calibration. The flag is read for each sweep, so a change needs no command of its own.
    const QString mask = useDeviceCalibration_ ? "0b110" : "0b1110";
    const auto values = command(QString("scan %1 %2").arg(range, mask), kScanMs, error);
    if (!values)
        return std::nullopt;
    // Each line of values holds four numbers: fields 0 and 1 are S11, 2 and 3 are S21. Frequencies
    // come from the separate scan before and are matched by position alone.
    return KestelSweepData{parseKestelFrequencies(*freqs), parseKestelPairs(*values, 0), parseKestelPairs(*values, 2)};
}

std::optional<KestelSweepData> KestelVna::measureAndDump(const QString& range, QString* error)
{
    // The method's name doubles as the command word, giving "scan" or "sweep". This works only
    // because `ScanMask`, whose name is no command, is handled elsewhere. The measurement has to
    // come first, as the three commands after it read back its results.
    if (!command(sweepMethodName(sweepMethod_) + ' ' + range, kScanMs, error))
        return std::nullopt;
    const auto freqs = command("frequencies", kDumpMs, error);
    if (!freqs)
        return std::nullopt;
    const auto s11 = command("data 0", kDumpMs, error);
    if (!s11)
        return std::nullopt;
    const auto s21 = command("data 1", kDumpMs, error);
    if (!s21)
        return std::nullopt;
    return KestelSweepData{parseKestelFrequencies(*freqs), parseKestelPairs(*s11), parseKestelPairs(*s21)};
}

void KestelVna::setPower(int level)
{
    // 255 must bypass the clamp, which would turn it into 3. Other levels are limited: 7 becomes 3
    // and -1 becomes 0.
    command(QString("power %1").arg(level == kAutoPower ? level : std::clamp(level, 0, kMaxPower)), kCommandMs);
}

QList<int> KestelVna::supportedIfBandwidths() const
{
    QList<int> bandwidths;
    for (const KestelIfBandwidth& entry : kestelIfBandwidthTable(ifBaseHz_))
        bandwidths.append(entry.hz);
    return bandwidths;
}

void KestelVna::setIfBandwidth(int hz)
{
    const QList<KestelIfBandwidth> table = kestelIfBandwidthTable(ifBaseHz_);
    // The table is empty when the device reported no base rate. No divisor can be chosen then, so
    // the rate itself is sent in place of a setting.
    if (table.isEmpty()) {
        command(QString("bandwidth %1 1").arg(std::max(1, hz)), kCommandMs);
        currentIfBandwidthHz_ = hz;
        return;
    }
    const auto distance = [hz](const KestelIfBandwidth& entry) { return std::abs(qint64{entry.hz} - hz); };
    // With a base rate of 4000 Hz, a wish for 500 Hz finds 333 Hz nearer than 1000 Hz and sends
    // "bandwidth 11". On a tie the wider one wins, because it comes first.
    const KestelIfBandwidth nearest = *std::ranges::min_element(table, {}, distance);
    command(QString("bandwidth %1").arg(nearest.setting), kCommandMs);
    currentIfBandwidthHz_ = nearest.hz;
}

double KestelVna::batteryVoltage()
{
    return parseKestelBattery(query("vbat", kQueryMs));
}

bool KestelVna::setClock(qint64 secsSinceEpoch, QString* error)
{
    if (!isOpen())
        return fail(error, kNotOpenText);
    // The fields are in local time and are sent one by one. A failure stops the loop, and the
    // fields sent before it stay changed on the device.
    for (const auto& [name, value] : kestelClockFields(QDateTime::fromSecsSinceEpoch(secsSinceEpoch))) {
        if (!command(QString("time %1 %2").arg(name).arg(value), kCommandMs, error))
            return false;
    }
    return true;
}

bool KestelVna::screenshot(Screenshot* out, QString* error)
{
    if (!isOpen())
        return fail(error, kNotOpenText);
    const QSize size = largeModel_ ? QSize(480, 320) : QSize(320, 240);
    const int pixels = size.width() * size.height();
    // RGB565 takes two bytes per pixel, so 320 x 240 needs 153600 bytes and 480 x 320 needs
    // 307200.
    const int bytes = 2 * pixels;

    link_.discardInput();
    link_.write("capture\r");
    // The echoed line must be gone before the pixels are read, or its characters would count as
    // image data and shift the picture.
    link_.readUntil("\n", kQueryMs); // The echo

    // A timeout here is not reported yet: too few bytes give no refusal, and the next read asks
    // for all that is still missing and reports the error.
    QByteArray image = link_.readExactly(kImageStartBytes, kImageStartMs);
    if (const QString refusal = imageRefusal(image); !refusal.isEmpty()) {
        skipToPrompt();
        return fail(error, refusal);
    }
    image += link_.readExactly(bytes - static_cast<int>(image.size()), kImageMs, error);
    if (image.size() < bytes)
        return false;

    // `*out` is written only once the image is complete; on failure it keeps its old contents.
    skipToPrompt();
    *out = {size.width(), size.height(), rgb565ToRgb888(image, pixels)};
    return true;
}

/// Left on its way, the capture's prompt would end the next command's reply early and put every later one off by one.
void KestelVna::skipToPrompt()
{
    link_.readUntil(kKestelPrompt, kPromptAfterImageMs);
    link_.discardInput();
}
