/*
 * Holds the table of trace formats and answers questions from it: the name, unit and default scale
 * of a format, and the kind of chart that a pane needs. traceFormatInfo is the lookup that the
 * other functions go through, so a changed row reaches them all.
 */
#include "core/analysis/trace_format.h"

#include <algorithm>

const QList<TraceFormatInfo>& traceFormats()
{
    using enum TraceFormat;
    // A row's position must equal the value of its enumerator, because traceFormatInfo uses that
    // value as the index. The inner braces hold units per division, reference value, reference
    // position and auto scale: LOGMAG puts 0 dB 11 divisions above the bottom at 10 dB each, so
    // the bottom is −110 dB.
    static const QList<TraceFormatInfo> formats{
        {LogMag, "LOGMAG", "dB", false, {10, 0, 11, false}},
        {Phase, "PHASE", "°", false, {45, 0, 6, false}},
        {UnwrappedPhase, "UNWRAPPED PHASE", "°", false, {360, 0, 6, false}},
        {Delay, "DELAY", "s", false, {1e-9, 0, 6, true}},
        {Smith, "SMITH", "", true, {1, 0, 0, true}},
        {Polar, "POLAR", "", true, {1, 0, 0, true}},
        {Swr, "SWR", "", false, {0.5, 1, 0, false}},
        {Linear, "LINEAR", "", false, {0.125, 0, 0, true}},
        {Real, "REAL", "", false, {0.25, 0, 6, true}},
        {Imag, "IMAG", "", false, {0.25, 0, 6, true}},
        {Resistance, "RESISTANCE", "Ω", false, {25, 0, 0, true}},
        {Reactance, "REACTANCE", "Ω", false, {25, 0, 6, true}},
        {ZMag, "|Z|", "Ω", false, {25, 0, 0, true}},
        {ZPhase, "Z PHASE", "°", false, {22.5, 0, 6, true}},
        {QFactor, "Q FACTOR", "", false, {5, 0, 0, true}},
        {SeriesL, "SERIES L", "H", false, {1e-8, 0, 6, true}},
        {SeriesC, "SERIES C", "F", false, {1e-11, 0, 6, true}},
        {ParallelR, "PARALLEL R", "Ω", false, {50, 0, 0, true}},
        {ParallelX, "PARALLEL X", "Ω", false, {50, 0, 6, true}},
        {ParallelL, "PARALLEL L", "H", false, {1e-8, 0, 6, true}},
        {ParallelC, "PARALLEL C", "F", false, {1e-11, 0, 6, true}},
        {Conductance, "CONDUCTANCE", "S", false, {0.005, 0, 0, true}},
        {Susceptance, "SUSCEPTANCE", "S", false, {0.005, 0, 6, true}},
        {YMag, "|Y|", "S", false, {0.005, 0, 0, true}},
        {ReturnLoss, "RETURN LOSS", "dB", false, {5, 0, 0, true}},
        {MismatchLoss, "MISMATCH LOSS", "dB", false, {1, 0, 0, true}},
        {Gain, "GAIN", "dB", false, {10, 0, 11, true}},
    };
    return formats;
}

const TraceFormatInfo& traceFormatInfo(TraceFormat format)
{
    const int id = static_cast<int>(format);
    // An id out of range reads as the first row, LOGMAG, instead of failing in at().
    return traceFormats().at(id >= 0 && id < kTraceFormatCount ? id : 0);
}

TraceScale defaultTraceScale(TraceFormat format)
{
    return traceFormatInfo(format).defaultScale;
}

ChartKind paneChartKind(const QList<TraceFormat>& formats, const QList<int>& charts, int chart)
{
    bool smith = false;
    bool rectangular = false;
    // Entry i of both lists belongs to the same trace; a surplus in the longer list is ignored.
    for (qsizetype i = 0; i < std::min(formats.size(), charts.size()); ++i) {
        if (charts[i] == chart)
            (traceFormatInfo(formats[i]).complexPlane ? smith : rectangular) = true;
    }
    // A pane without traces ends here too and gets a rectangular chart.
    if (!smith)
        return ChartKind::Rectangular;
    return rectangular ? ChartKind::RectangularSmith : ChartKind::Smith;
}
