#pragma once

// What the selected marker can do to the sweep.

#include <optional>

class CalibrationState;
class Markers;
class Stimulus;
class SweepControl;
class TraceList;

enum class MarkerOperation { ToStart, ToStop, ToCentre, ToSpan, ToDelay };

struct RangeHz
{
    double start = 0.0;
    double stop = 0.0;

    bool operator==(const RangeHz&) const = default;
};

/// The range that `operation` makes of `range` with a marker at `markerHz`; empty when it makes none.
std::optional<RangeHz> rangeFromMarker(MarkerOperation operation, RangeHz range, double markerHz,
                                       std::optional<double> deltaRefHz);

/// Moves the range to the selected marker, or takes the delay under it out of the measurement.
class MarkerOperations
{
public:
    MarkerOperations(const Markers& markers, const TraceList& traces, Stimulus& stimulus, SweepControl& sweeps,
                     CalibrationState& calibration);

    /// Does nothing without a sweep, or while the selected marker is off.
    void markerOperation(MarkerOperation operation) const;

private:
    void addDelayAtMarker() const;

    const Markers& markers_;
    const TraceList& traces_;
    Stimulus& stimulus_;
    SweepControl& sweeps_;
    CalibrationState& calibration_;
};
