#pragma once

#include "core/calibration/calibration_slot.h"
#include "core/device/simulator/sim_dut.h"

/// The standards of a manual calibration. The last three exist only on a two-port device.
enum class StandardIndex { Open = 0, Short, Load, Thru, Isolation, OpenPort2, ShortPort2, LoadPort2 };

constexpr bool isOnPort2(StandardIndex standard)
{
    return standard >= StandardIndex::OpenPort2;
}

/// The name in the log of a standard that is not on port 2: "OPEN" to "ISOLATION".
QString standardName(StandardIndex standard);

/// Whether `slot` holds a measurement of the standard. It never does for those of port 2.
bool isMeasured(const CalibrationSlot& slot, StandardIndex standard);

/// The simulator's model of the standard.
SimDut simulatedStandard(StandardIndex standard);
