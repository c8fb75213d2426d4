#include "core/device/device_factory.h"

#include "core/base/error_text.h"
#include "core/device/kestel/kestel_protocol.h"
#include "core/device/kestel/kestel_vna.h"
#include "core/device/morva/morva_vna.h"
#include "core/device/sabrel/sabrel_transport.h"
#include "core/device/sabrel/sabrel_vna_device.h"
#include "core/device/serial_link.h"

#include <QDeadlineTimer>

namespace {

constexpr QLatin1String kUsbPrefix("usb:");
constexpr int kMorvaProbeMs = 300;
constexpr int kKestelProbeMs = 800;

bool answersAsMorva(SerialLink& link)
{
    // What a device sent after an earlier probe gave up on it would answer this one.
    link.discardInput();
    link.write(morva::resyncFrame());
    link.write(morva::indicateFrame());
    return link.readExactly(1, kMorvaProbeMs).startsWith(morva::kIndicateReply);
}

bool answersAsKestel(SerialLink& link)
{
    link.discardInput();
    link.write("info\r");

    // To a console the first probe was an empty command line, whose prompt may still be on its way.
    const QDeadlineTimer deadline(link.options().scaledMs(kKestelProbeMs));
    QString error;
    while (error.isEmpty() && !deadline.hasExpired()) {
        const int leftMs = qRound(double(deadline.remainingTime()) / link.options().timeoutScale);
        if (QString::fromUtf8(link.readUntil(kKestelPrompt, leftMs, &error)).contains("KestelVNA", Qt::CaseInsensitive))
            return true;
    }
    return false;
}

/// The driver, still closed, whose protocol the port speaks.
std::unique_ptr<VnaDevice> probe(const QString& port, const LinkOptions& options, QString* error)
{
    SerialLink link(options);
    if (!link.open(port, error))
        return nullptr;
    if (answersAsMorva(link))
        return std::make_unique<MorvaVna>(options);
    if (answersAsKestel(link))
        return std::make_unique<KestelVna>(options);
    fail(error, QString("Unrecognised device on %1.").arg(port));
    return nullptr;
}

std::unique_ptr<VnaDevice> makeSabrel(const DeviceAccess& access)
{
    return access.makeUsbTransport ? std::make_unique<SabrelVnaDevice>(access.makeUsbTransport())
                                   : std::make_unique<SabrelVnaDevice>();
}

std::unique_ptr<VnaDevice> opened(std::unique_ptr<VnaDevice> device, const QString& address, QString* error)
{
    return device && device->open(address, error) ? std::move(device) : nullptr;
}

} // namespace

std::unique_ptr<VnaDevice> openDevice(const QString& port, QString* error, const DeviceAccess& access)
{
    if (port.startsWith(kUsbPrefix, Qt::CaseInsensitive))
        return opened(makeSabrel(access), port.sliced(kUsbPrefix.size()), error);
    if (port.compare("SabrelVNA", Qt::CaseInsensitive) == 0)
        return opened(makeSabrel(access), {}, error);
    if (MorvaVna::owesReplies(port)) {
        // A MorvaVNA that still owes replies would answer the probes with them, so it is opened first: it waits for
        // them. While they do not come, only a console may have taken its place.
        if (auto morva = opened(std::make_unique<MorvaVna>(access.link), port, error))
            return morva;
        if (MorvaVna::owesReplies(port)) {
            SerialLink link(access.link);
            if (!link.open(port))
                return nullptr;
            if (!answersAsKestel(link)) {
                // The line ending of the console's question is an INDICATE to a MorvaVNA.
                MorvaVna::addOwedReplies(port, 1);
                return nullptr;
            }
            link.close();
            MorvaVna::forgetOwedReplies(port);
            return opened(std::make_unique<KestelVna>(access.link), port, error);
        }
    }
    return opened(probe(port, access.link, error), port, error);
}

QString usbPortText(const QString& serialNumber)
{
    return kUsbPrefix + serialNumber;
}
