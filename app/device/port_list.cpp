/*
 * Turns the serial ports and SabrelVNA serial numbers that were found into one ordered list, and
 * picks from such a list the port to connect to without asking. systemPorts gathers what is
 * plugged in and hands it to arrangePorts, which works on plain values only. The fallback in
 * autoConnectPort relies on the order made there: the first entry is an analyser if there is one.
 */
#include "app/device/port_list.h"

#include "core/device/device_factory.h"
#include "core/device/sabrel/sabrel_vna_device.h"

#include <QSerialPortInfo>

#include <algorithm>

namespace {

bool isAnalyser(const SerialPort& port)
{
    return std::ranges::count(kSerialAnalyserUsbIds, port.usbId) > 0 ||
           port.description.contains("KestelVNA", Qt::CaseInsensitive) ||
           port.description.contains("MorvaVNA", Qt::CaseInsensitive);
}

} // namespace

QList<PortEntry> arrangePorts(const QList<SerialPort>& serialPorts, const QStringList& sabrelSerialNumbers)
{
    QList<PortEntry> analysers;
    QList<PortEntry> others;
    for (const SerialPort& port : serialPorts) {
        if (port.usbId == kSabrelCalUsbId)
            continue;
        if (isAnalyser(port))
            analysers.append({port.name, port.name + "  (VNA)"});
        else
            others.append({port.name, port.name});
    }
    for (const QString& serial : sabrelSerialNumbers)
        analysers.append({usbPortText(serial), serial.isEmpty() ? "SabrelVNA (USB)" : "SabrelVNA (USB) · " + serial});
    return analysers + others;
}

QList<PortEntry> systemPorts()
{
    QList<SerialPort> serialPorts;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
        serialPorts.append({port.portName(), port.description(), {port.vendorIdentifier(), port.productIdentifier()}});
    return arrangePorts(serialPorts, SabrelVnaDevice::listSerialNumbers());
}

QStringList portIds(const QList<PortEntry>& ports)
{
    QStringList ids;
    for (const PortEntry& port : ports)
        ids.append(port.id);
    return ids;
}

// A value other than "auto" must equal an id exactly, upper and lower case included. With the ids
// COM3 and usb:123, "auto" gives usb:123, while "COM7" gives an empty string.
QString autoConnectPort(const QList<PortEntry>& ports, const QString& wanted)
{
    const QStringList ids = portIds(ports);
    if (wanted.compare("auto", Qt::CaseInsensitive) != 0)
        return ids.contains(wanted) ? wanted : QString();
    // For an empty serial number usbPortText gives the bare prefix that USB ids begin with.
    const auto usb = std::ranges::find_if(ids, [](const QString& id) { return id.startsWith(usbPortText({})); });
    // value(0) gives an empty string for an empty list, where ids[0] would be out of range.
    return usb != ids.end() ? *usb : ids.value(0);
}
