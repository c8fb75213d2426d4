#pragma once

// Takes the errors out of a raw sweep. Off the calibration's grid the terms are interpolated linearly, and beyond its
// ends they are held.

#include "core/base/sweep_point.h"
#include "core/calibration/one_port.h"
#include "core/calibration/port_extension.h"
#include "core/calibration/solt.h"

/// Corrects S11 and S21 as far as `cal` has terms for them, then applies the port extension.
Sweep applyOnePortCalibration(const Sweep& sweep, const OnePortCalibration& cal, const PortExtension& extension);

/// Corrects all four S-parameters. A set without frequencies returns the sweep unchanged.
Sweep applyTwelveTermCalibration(const TwelveTermCalibration& cal, const Sweep& sweep);
