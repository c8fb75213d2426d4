#pragma once

#include "core/base/sweep_point.h"

/// A table of the frequency and the real and imaginary parts of S11 and S21, and with `twoPort` of S12 and S22.
/// The separator is "," and the decimal point "." in every locale.
QString writeCsv(const Sweep& points, bool twoPort);
