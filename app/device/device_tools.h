#pragma once

#include "firmware/dfu_access.h"

#include <QObject>

class DeviceService;
class StatusLine;
class SweepControl;

/// The device's one-shot services (screenshot, clock, battery) and the two firmware windows.
class DeviceTools : public QObject
{
    Q_OBJECT

public:
    DeviceTools(DeviceService& service, SweepControl& sweeps, StatusLine& status, DfuAccess dfu, QWidget* window);

    /// Whether the DFU update is offered: with no device, or with one that is updated that way.
    bool dfuOffered() const;

    void openDfuWindow();
    void openFirmwareWindow();
};
