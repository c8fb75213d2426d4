#pragma once

// The display formats of a trace: their names, units and default scales, and the chart that they need.

#include <QList>
#include <QString>

/// The values are stored in settings files. Every function here treats an unknown value as `LogMag`.
enum class TraceFormat {
    LogMag = 0,
    Phase = 1,
    UnwrappedPhase = 2,
    Delay = 3,
    Smith = 4,
    Polar = 5,
    Swr = 6,
    Linear = 7,
    Real = 8,
    Imag = 9,
    Resistance = 10,
    Reactance = 11,
    ZMag = 12,
    ZPhase = 13,
    QFactor = 14,
    SeriesL = 15,
    SeriesC = 16,
    ParallelR = 17,
    ParallelX = 18,
    ParallelL = 19,
    ParallelC = 20,
    Conductance = 21,
    Susceptance = 22,
    YMag = 23,
    ReturnLoss = 24,
    MismatchLoss = 25,
    Gain = 26,
};

inline constexpr int kTraceFormatCount = 27;

/// The vertical divisions of a rectangular chart.
inline constexpr int kChartDivisions = 12;

/// The vertical scale of a trace. The bottom of the chart is `ref` − `refPos` × `perDiv`.
struct TraceScale
{
    double perDiv = 10.0;
    double ref = 0.0;
    double refPos = 11.0; ///< divisions above the bottom
    bool autoScale = true;

    bool operator==(const TraceScale&) const = default;
};

struct TraceFormatInfo
{
    TraceFormat id = TraceFormat::LogMag;
    QString name;
    QString unit;
    bool complexPlane = false; ///< drawn on the Smith/polar chart
    TraceScale defaultScale;
};

/// The values are stored in settings files.
enum class ChartKind { Empty = 0, Rectangular = 1, Smith = 2, RectangularSmith = 3 };

/// Every format, in the order of their ids.
const QList<TraceFormatInfo>& traceFormats();

const TraceFormatInfo& traceFormatInfo(TraceFormat format);

TraceScale defaultTraceScale(TraceFormat format);

/// The kind that chart number `chart` needs when trace i has the format `formats[i]` and is drawn on `charts[i]`.
/// A chart without traces is `Rectangular`.
ChartKind paneChartKind(const QList<TraceFormat>& formats, const QList<int>& charts, int chart);
