#pragma once

#include "app/device/port_list.h"
#include "firmware/dfu_access.h"

#include <QObject>

class DeviceService;
class StatusLine;
class SweepControl;

/// Gets a device connected and keeps it so: the port list and its poll, opening, closing, losing and reconnecting.
class Connection : public QObject
{
    Q_OBJECT

public:
    Connection(DeviceService& service, SweepControl& sweeps, StatusLine& status, PortAccess ports, DfuAccess dfu,
               QObject* parent = nullptr);

    /// Lists the ports for the first time and starts polling them.
    void start();

    void toggleConnect();
    /// Opens the port that QUARLYN_AUTOCONNECT names.
    void autoConnect();

signals:
    /// A device has been opened and is about to be swept: the moment to choose its profile and set it up.
    void deviceOpened();
    /// Which device is connected, what it can do or what else is plugged in may be different.
    void deviceChanged();
    /// The device has gone without being asked to.
    void deviceLost();
    /// The connected device cannot sweep until its firmware is updated.
    void firmwareUpdateNeeded();
    /// All that is there to connect to is a DFU bootloader.
    void dfuDeviceFound();
};
