#pragma once

// What the simulator reads at one frequency: closed-form devices under test seen through fixed error boxes.

#include "core/base/sweep_point.h"
#include "core/device/simulator/sim_dut.h"

/// S11 and S21 through a one-port error box with a leakage path, before noise. Unknown models read as the antenna.
SweepPoint plainSimReading(SimDut model, double hz);

/// All four S-parameters through a twelve-term error box. Whatever is no calibration standard reads as a band-pass.
SweepPoint twoPortSimReading(SimDut model, double hz);
