#pragma once

#include "app/charts/cached.h"
#include "core/analysis/trace.h"
#include "core/analysis/trace_values.h"

#include <tuple>

/// The values of one trace for searching and testing, computed again only for another sweep, parameter or format.
/// A trace on the Smith or polar chart has no single value, and reads as its magnitude in dB.
class TraceValueCache
{
public:
    QList<double> values(const Sweep& data, const Trace& trace)
    {
        const TraceFormat format = traceFormatInfo(trace.fmt).complexPlane ? TraceFormat::LogMag : trace.fmt;
        return cache_.get({{data}, trace.ch, format}, [&] { return formatValues(data, trace.ch, format); });
    }

private:
    Cached<std::tuple<SameList<SweepPoint>, SParam, TraceFormat>, QList<double>> cache_;
};
