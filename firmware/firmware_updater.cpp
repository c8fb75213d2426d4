/*
 * Runs one whole job per call (write, read or leave) and reports through signals, ending with one
 * `finished`. The jobs pass a function to withEngine(), which opens the device, runs the function
 * on a DfuSe and closes the device again. write() and leave() then check whether the device has
 * left the bus, which they do only after it has been closed. That check decides the wording, not
 * the success.
 */
#include "firmware/firmware_updater.h"

#include "firmware/dfuse.h"

#include <QFile>

#include <algorithm>

namespace {

// 20 polls 100 ms apart wait for at least 2 seconds, plus the time that listing takes.
constexpr int kRestartPolls = 20;
constexpr int kRestartPollIntervalMs = 100;

} // namespace

FirmwareUpdater::FirmwareUpdater(DfuAccess access)
    : access_(std::move(access))
{
    // Lets Qt carry the type through queued connections, as between threads.
    qRegisterMetaType<DfuDevice>();
}

void FirmwareUpdater::write(const DfuDevice& dev, const QString& file, bool verify)
{
    FirmwareImage image;
    // The file is parsed before the device is opened, so a bad file leaves the device untouched.
    if (QString error; !loadFirmwareImage(file, &image, &error, kDefaultFlashBase)) {
        emit finished(false, "Cannot read " + file + ": " + error);
        return;
    }
    for (const FirmwareImage::Element& element : std::as_const(image.elements))
        emit log(QString("Image: %1 bytes at %2").arg(element.data.size()).arg(formatAddress(element.address)));

    bool leftDfu = false;
    const auto program = [&](DfuSe& engine) {
        const FlashLayout& layout = engine.layout();
        emit log(QString("Flash: %1 KB at %2").arg(layout.totalSize() / 1024).arg(formatAddress(layout.base)));
        const bool written = engine.write(image, verify, true);
        // Copied out because the engine exists only inside withEngine().
        leftDfu = engine.leftDfu();
        return written;
    };
    if (!withEngine(dev, "Upload failed: ", program))
        return;

    // Polling is needed only if the engine did not see the device vanish. The firmware is written
    // either way, so both branches report success.
    if (leftDfu || waitForDeviceGone(dev)) {
        emit log("The device restarted into the new firmware");
        emit finished(true, verify ? "Firmware written, verified and restarted" : "Firmware written and restarted");
    } else {
        emit log("The device did not confirm the restart; power-cycle it if it stays in DFU mode");
        emit finished(true, verify ? "Firmware written and verified" : "Firmware written");
    }
}

void FirmwareUpdater::read(const DfuDevice& dev, const QString& file)
{
    QByteArray flash;
    // The flash is read completely before the output is opened, so a failed read does not truncate
    // an existing file.
    if (!withEngine(dev, "Reading the flash failed: ", [&](DfuSe& engine) { return engine.readFlash(&flash); }))
        return;

    QFile output(file);
    // The flush brings out write errors that buffering would otherwise hide until after the
    // success message.
    if (output.open(QIODevice::WriteOnly) && output.write(flash) == flash.size() && output.flush())
        emit finished(true, QString("Saved %1 KB of flash to %2").arg(QString::number(flash.size() / 1024), file));
    else
        emit finished(false, "Cannot write " + file + ": " + output.errorString());
}

void FirmwareUpdater::leave(const DfuDevice& dev)
{
    bool leftDfu = false;
    const auto start = [&](DfuSe& engine) {
        const bool accepted = engine.leave(kDefaultFlashBase);
        leftDfu = engine.leftDfu();
        return accepted;
    };
    if (!withEngine(dev, "Leaving DFU failed: ", start))
        return;

    emit log(leftDfu || waitForDeviceGone(dev) ? "The device restarted" : "The device did not respond to the restart");
    emit finished(true, "The device starts its firmware");
}

std::unique_ptr<DfuTransport> FirmwareUpdater::openTransport(const DfuDevice& dev)
{
    QString error;
    std::unique_ptr<DfuTransport> transport = access_.open(dev, &error);
    if (transport)
        emit log("Opened " + displayName(dev));
    else
        emit finished(false, "Cannot open " + displayName(dev) + ": " + error);
    return transport;
}

/// Runs `operation` on the opened device, which is free again on return. A failure has emitted `finished`.
bool FirmwareUpdater::withEngine(const DfuDevice& dev, const QString& failurePrefix,
                                 const std::function<bool(DfuSe&)>& operation)
{
    // Declared before the engine and so destroyed after it; the engine keeps the bare pointer.
    const std::unique_ptr<DfuTransport> transport = openTransport(dev);
    if (!transport)
        return false;

    const auto report = [this](int percent, const QString& step) { emit progress(percent, step); };
    DfuSe engine(transport.get(), report, access_.clock);
    if (operation(engine))
        return true;
    // Emits while the engine still exists, as error() is a reference into it.
    emit finished(false, failurePrefix + engine.error());
    return false;
}

bool FirmwareUpdater::waitForDeviceGone(const DfuDevice& dev) const
{
    for (int poll = 0; poll < kRestartPolls; ++poll) {
        // Sleeps before the first look too, which gives the device time to drop off.
        access_.clock.sleepMs(kRestartPollIntervalMs);
        const auto isThatDevice = [&](const DfuDevice& listed) { return listed.location == dev.location; };
        // An empty list counts as gone. Any device at the same USB position counts as still there,
        // whatever its name.
        if (std::ranges::none_of(access_.list(), isThatDevice))
            return true;
    }
    return false;
}
