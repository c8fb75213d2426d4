#pragma once

#include "app/charts/cached.h"
#include "app/charts/plot_frame.h"

#include <array>
#include <tuple>

/// Turns a pane's inputs into what its rectangular chart shows. Each list is kept for as long as its own inputs stay
/// the same, so a new colour or scale computes nothing, and a new sweep leaves memories and references alone.
class PlotPreparer
{
public:
    static constexpr int kMaxReferences = 4;

    /// `scaleTrace` is the number of the trace wanted on the left axis.
    PlotFrame prepare(const PaneInputs& inputs, int scaleTrace);

private:
    /// One S-parameter of a sweep in one format.
    class SeriesCache
    {
    public:
        const QList<double>& keys(const Sweep& points, PlotView view);
        const QList<double>& values(const Sweep& points, SParam param, TraceFormat format);

    private:
        Cached<std::tuple<SameList<SweepPoint>, PlotView>, QList<double>> keys_;
        Cached<std::tuple<SameList<SweepPoint>, SParam, TraceFormat>, QList<double>> values_;
    };

    struct TraceCache
    {
        SeriesCache data;
        SeriesCache memory;
        Cached<std::tuple<SameList<double>, SameList<double>, MemoryMode>, QList<double>> combined;
        Cached<std::tuple<SameList<double>, TraceFormat>, ValueScale> fitted;
    };

    PlotFrame timeDomainFrame(const PaneInputs& inputs);
    void addTraces(PlotFrame& frame, const PaneInputs& inputs);
    void addReferences(PlotFrame& frame, const PaneInputs& inputs);

    SeriesCache sweep_;
    std::array<TraceCache, kTraceCount> traces_;
    std::array<std::array<SeriesCache, 2>, kMaxReferences> references_; ///< S11 and S21 of each
    Cached<std::tuple<SameList<SweepPoint>, TimeDomainParams>, PlotCurve> timeDomain_;
};
