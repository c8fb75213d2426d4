#pragma once

#include "core/base/sweep_point.h"

/// A table of the frequency and the real and imaginary parts of S11 and S21, and with `twoPort` of S12 and S22.
/// The separator is "," and the decimal point "." in every locale. A number that is not finite is written as "inf" or
/// "nan": the index of the first point with one goes to `nonFinitePoint`, or -1 when there is none.
QString writeCsv(const Sweep& points, bool twoPort, qsizetype* nonFinitePoint = nullptr);
