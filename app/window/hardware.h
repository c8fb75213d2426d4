#pragma once

#include "app/calibration/ecal_access.h"
#include "app/device/port_list.h"
#include "core/device/device_service.h"
#include "firmware/dfu_access.h"

/// How the program reaches what is plugged into the machine. The default is the real system.
struct Hardware
{
    DeviceServiceOptions service;
    PortAccess ports;
    DfuAccess dfu;
    ECalAccess ecal;
};
