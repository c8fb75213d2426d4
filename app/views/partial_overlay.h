#pragma once

#include "core/base/sweep_point.h"

struct SweepRequest;

/// What to draw while the sweep of `request` fills in: the points so far laid over the `completed` sweep before it, so
/// that the trace keeps its full width. When that one has other frequencies, the points so far alone.
Sweep overlayPartial(const Sweep& completed, const Sweep& partial, const SweepRequest& request);
