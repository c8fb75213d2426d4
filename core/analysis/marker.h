#pragma once

// Markers and the searches that place them.

#include "core/base/sweep_point.h"

inline constexpr int kMarkerCount = 8;

/// Left is towards lower frequencies. The values are stored in settings files.
enum class MarkerSearch { None = -1, Max = 0, Min = 1, PeakLeft = 2, PeakRight = 3, ValleyLeft = 4, ValleyRight = 5 };

struct Marker
{
    bool on = false;
    double freq = 0.0;                          ///< Hz; may lie outside the sweep
    int trace = 0;                              ///< index of the trace that it reads; an unknown one reads trace 0
    MarkerSearch tracking = MarkerSearch::None; ///< the search repeated on every refresh

    bool operator==(const Marker&) const = default;
};

/// The point nearest to `freqHz`, the lower one on a tie; 0 for an empty sweep.
int nearestPointIndex(const Sweep& points, double freqHz);

/// The first largest or smallest value, or the next strict peak or valley beyond `start` (`start` itself when there is
/// none). 0 for an empty list.
int markerSearchIndex(const QList<double>& values, MarkerSearch mode, int start = 0);

/// The `start` that makes a search test the point of a marker at `freqHz` first.
int searchStartIndex(const Sweep& points, MarkerSearch mode, double freqHz);
