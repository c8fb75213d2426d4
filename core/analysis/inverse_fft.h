#pragma once

#include "core/base/sweep_point.h"

/// y[k] = Σ X[m] e^(+j 2π m k / N), without the factor 1 / N, for any length N > 0. May be called on any thread.
QList<Complex> inverseFft(const QList<Complex>& spectrum);
