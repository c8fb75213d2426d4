#pragma once

#include "core/analysis/limit_line.h"
#include "core/analysis/readout.h"
#include "core/analysis/time_domain.h"
#include "core/analysis/trace.h"
#include "core/base/sweep_point.h"

#include <QColor>
#include <QList>

#include <optional>

/// A marker that is on.
struct PaneMarker
{
    int number = 0;        ///< 1..8
    int index = 0;         ///< of the sweep point; a marker outside the sweep is not drawn
    bool deltaRef = false; ///< shows "Δ" on rectangular charts

    bool operator==(const PaneMarker&) const = default;
};

struct PaneMarkers
{
    QList<PaneMarker> all;
    int active = 0; ///< a marker number; 0 is none

    /// The sweep index of the active marker, if there is one within a sweep of `pointCount` points.
    std::optional<int> activeIndex(qsizetype pointCount) const
    {
        for (const PaneMarker& marker : all) {
            if (marker.number == active && marker.index >= 0 && marker.index < pointCount)
                return marker.index;
        }
        return std::nullopt;
    }

    bool operator==(const PaneMarkers&) const = default;
};

struct PaneReference
{
    Sweep points;
    QColor color;
    bool showS11 = true;
    bool showS21 = true;
};

struct PaneLimits
{
    bool enabled = false;
    int trace = 0; ///< a trace number
    QList<LimitPoint> upper;
    QList<LimitPoint> lower;
    LimitTestResult verdict;

    bool operator==(const PaneLimits&) const = default;
};

struct AxisRange
{
    double lower = 0.0;
    double upper = 1.0;

    double span() const { return upper - lower; }
    bool operator==(const AxisRange&) const = default;
};

/// Everything that a pane has been handed. What it draws follows from this alone.
struct PaneInputs
{
    Sweep points;
    QList<Trace> traces; ///< at most eight, each with its number
    QList<Sweep> memories;
    QList<PaneReference> references;
    PaneMarkers markers;
    PaneLimits limits;
    TimeDomainParams timeDomain;
    std::optional<AxisRange> rangeMHz;
    TraceFormat activeFormat = TraceFormat::LogMag;
    SmithReadout smithReadout = SmithReadout::RplusLC;
    bool smithAdmittance = false;
    bool zeroSpan = false;
    bool logX = false;

    /// Empty when the trace has no memory.
    Sweep memoryOf(const Trace& trace) const { return memories.value(trace.memory); }
};
