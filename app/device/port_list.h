#pragma once

// What there is to connect to, and the order in which it is offered and tried.

#include "core/device/usb_ids.h"

#include <QStringList>

#include <functional>

/// A serial port as the system describes it.
struct SerialPort
{
    QString name;
    QString description;
    UsbId usbId;
};

/// A line of the port list.
struct PortEntry
{
    QString id; ///< what the device service opens: a port name, or "usb:" and a serial number
    QString text;

    bool operator==(const PortEntry&) const = default;
};

/// Recognised serial analysers first, then the SabrelVNAs, then all other serial ports but the calibration module's.
QList<PortEntry> arrangePorts(const QList<SerialPort>& serialPorts, const QStringList& sabrelSerialNumbers);

/// The same for what is plugged into this machine.
QList<PortEntry> systemPorts();

QStringList portIds(const QList<PortEntry>& ports);

/// The port that a value of QUARLYN_AUTOCONNECT means; empty for none. "auto" prefers a SabrelVNA to the first port.
QString autoConnectPort(const QList<PortEntry>& ports, const QString& wanted);

/// How the ports are listed. The default is the real system.
struct PortAccess
{
    std::function<QList<PortEntry>()> list = systemPorts;
    int pollMs = 2000;
};
