/*
 * Joins the three groups of targets into one list and holds what their runs share: the check that
 * ends the process on a broken promise, and the tour of an accepted sweep through formats,
 * read-outs and analyses. Results of that tour are dropped, apart from the number of trace values,
 * as the calls mainly have to survive the sweep.
 */
#include "tests/fuzz/fuzz_target.h"

#include "core/analysis/figures.h"
#include "core/analysis/marker.h"
#include "core/analysis/matching.h"
#include "core/analysis/readout.h"
#include "core/analysis/time_domain.h"
#include "core/analysis/trace_values.h"
#include "core/base/formatting.h"
#include "core/base/units.h"

namespace {

// Needs at least one point, which analyse() sees to: both the marker search and the nearest point
// are used as indexes straight away.
void readOut(const Sweep& sweep)
{
    for (const TraceFormatInfo& format : traceFormats()) {
        const QList<double> values = formatValues(sweep, SParam::S11, format.id);
        require(values.size() == sweep.size(), "a trace has one value per point");
        formatTraceValue(format.id, values.at(markerSearchIndex(values, MarkerSearch::Max)));
    }
    const SweepPoint& point = sweep.at(nearestPointIndex(sweep, 1e6));
    formatFrequency(point.freq);
    formatFrequencyCompact(point.freq);
    for (const SmithReadoutInfo& readout : smithReadoutFormats())
        smithReadoutText(point, SParam::S11, readout.id);
    lNetworkSolutions(impedanceFromS(point.s11, true), point.freq);
}

} // namespace

std::vector<FuzzTarget> fuzzTargets()
{
    std::vector<FuzzTarget> all;
    for (const auto& group : {fileTargets(), firmwareTargets(), deviceTargets()})
        all.insert(all.end(), group.begin(), group.end());
    return all;
}

void require(bool holds, const char* promise)
{
    // qFatal ends the process in release builds too, where an assert would be compiled out, so the
    // fuzzer records the input as a crash.
    if (!holds)
        qFatal("Broken promise: %s", promise);
}

bool isFinite(const SweepPoint& point)
{
    return std::isfinite(point.freq) && allFinite(std::array{point.s11, point.s21, point.s12, point.s22});
}

void analyse(const Sweep& sweep)
{
    if (sweep.isEmpty())
        return;
    readOut(sweep);
    analyzeCable(sweep, 0.66);
    analyzeMatch(sweep, 2.0);
    analyzeLcResonance(sweep, false);
    analyzeLcResonance(sweep, true);
    analyzeCrystal(sweep);
    analyzeFilter(sweep);
    findResonances(sweep, 0);
    timeDomainTransform(sweep, {.mode = TimeDomainMode::LowPassStep});
    timeDomainTransform(sweep, {.mode = TimeDomainMode::BandPass});
}
