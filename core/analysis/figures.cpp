/*
 * Turns S-parameter sweeps into physical figures. Apart from the cable analysis, which takes a
 * median delay, each analysis converts the sweep to a list of values, finds its best or extreme
 * point and walks outwards from there to the points that leave a band. The indices found are valid
 * only for that same list and sweep, and interpolation must use the level of the walk. Resonator
 * and crystal figures then come from one shared series-circuit model. No state is kept between
 * calls, and a sweep that is too short gives a default result.
 */
#include "core/analysis/figures.h"

#include "core/analysis/crossing.h"
#include "core/analysis/marker.h"
#include "core/analysis/trace_values.h"
#include "core/base/units.h"

#include <optional>

namespace {

constexpr double kFullReflectionVswr = 1e9;
// These limits keep 1/g and 1/(1 − g) finite. At the upper one, the series resistance between 50 Ω
// ports comes out as about 0.0001 Ω, not 0.
constexpr double kMinTransmission = 1e-6;
constexpr double kMaxTransmission = 0.999999;
constexpr double kMinLossOhms = 1e-6;
constexpr double kMinCableReflection = 1e-6;
constexpr double kStopBandDepthDb = 10.0;
constexpr qsizetype kMinResonatorPoints = 5;

/// The nearest points on either side of a centre that lie outside a band.
struct Edges
{
    std::optional<qsizetype> left;
    std::optional<qsizetype> right;
};

/// Walks outwards from `centre`, never into the `margin` points at each end.
template <typename IsOutside>
Edges findEdges(const QList<double>& values, qsizetype centre, qsizetype margin, IsOutside isOutside)
{
    // Both walks start at `centre` itself, so a centre that is already outside becomes both edges.
    // Each stops at the first point outside; what the curve does further out has no effect.
    Edges edges;
    for (qsizetype i = centre; i >= margin && !edges.left; --i) {
        if (isOutside(values[i]))
            edges.left = i;
    }
    for (qsizetype i = centre; i < values.size() - margin && !edges.right; ++i) {
        if (isOutside(values[i]))
            edges.right = i;
    }
    return edges;
}

/// The frequencies at which a curve crosses a level; an end that lies outside the sweep is missing.
struct Band
{
    std::optional<double> low;
    std::optional<double> high;

    double width() const { return low && high ? *high - *low : 0.0; }
};

Band interpolateBand(const Sweep& sweep, const QList<double>& values, const Edges& edges, double level)
{
    const auto crossingAfter = [&](qsizetype i) {
        return sweep[i].freq + (sweep[i + 1].freq - sweep[i].freq) * crossingFraction(values[i], values[i + 1], level);
    };
    Band band;
    if (edges.left)
        band.low = crossingAfter(*edges.left);
    // The right edge is the first point outside, so the crossing lies in the segment that ends
    // there, whereas the left edge begins its segment. With level 0.5 and values 0.6 at 10 MHz and
    // 0.4 at 11 MHz, the result is 10.5 MHz.
    if (edges.right)
        band.high = crossingAfter(*edges.right - 1);
    return band;
}

/// The resistance between two `z0` ports that transmits `magnitude`.
double seriesResistance(double magnitude, double z0)
{
    // Solves magnitude = 2·z0 / (2·z0 + R) for R: 0.5 between 50 Ω ports gives 100 Ω.
    return 2.0 * z0 * (1.0 / magnitude - 1.0);
}

/// The series RLC circuit that has `bandwidth` while the ports add `loadOhms` to its own loss `r`.
LcResonanceResult seriesCircuit(double f0, double bandwidth, double r, double loadOhms)
{
    const double omega = kTwoPi * f0;
    // The measured width includes the damping by the ports, so the inductance needs the total
    // resistance, while Q below takes `r` alone. With f0 = 10 MHz, a width of 1 MHz, r = 10 Ω and
    // a load of 100 Ω, the reactance is 1100 Ω and the unloaded Q is 110, against 10 loaded.
    const double l = (r + loadOhms) / (kTwoPi * bandwidth);
    return {true, f0, r, l, 1.0 / (omega * omega * l), omega * l / std::max(r, kMinLossOhms), bandwidth};
}

FilterType filterType(const QList<double>& db, double peakDb, const Band& passBand)
{
    // Tested before the edges are counted, because a notch can leave the pass band with an edge on
    // one side, which would otherwise read as a low-pass or high-pass.
    const bool endsPass = db.first() >= peakDb - 3.0 && db.last() >= peakDb - 3.0;
    if (endsPass && std::ranges::any_of(db, [=](double level) { return level < peakDb - kStopBandDepthDb; }))
        return FilterType::Bandstop;
    // Both edges or neither count as a band-pass. With one edge, the pass band runs on to the
    // opposite end of the sweep: a high edge alone means low-pass.
    if (passBand.low.has_value() == passBand.high.has_value())
        return FilterType::Bandpass;
    return passBand.high ? FilterType::Lowpass : FilterType::Highpass;
}

double ratioOrZero(double numerator, double denominator)
{
    // A NaN denominator also fails the comparison and gives 0.
    return denominator > 0.0 ? numerator / denominator : 0.0;
}

} // namespace

CableResult analyzeCable(const Sweep& sweep, double velocityFactor)
{
    // Written as a negated comparison so that a NaN factor is rejected too.
    if (sweep.size() < 3 || !(velocityFactor > 0.0))
        return {};
    QList<double> delays = groupDelay(sweep, SParam::S11).sliced(1, sweep.size() - 2);
    // NaN has no place in an ordering, so it must go before nth_element.
    delays.removeIf([](double delay) { return !std::isfinite(delay); });
    if (delays.isEmpty())
        return {};
    const auto median = delays.begin() + delays.size() / 2;
    std::ranges::nth_element(delays, median);

    // The reflection has been through the cable twice.
    CableResult result{.valid = true, .delay = *median / 2.0};
    result.electricalLength = result.delay * kSpeedOfLight;
    result.physicalLength = result.electricalLength * velocityFactor;
    result.lossDb = -toDb(std::abs(sweep[sweep.size() / 2].s11), kMinCableReflection) / 2.0;
    result.lossPer100m = ratioOrZero(100.0 * result.lossDb, result.physicalLength);
    return result;
}

MatchResult analyzeMatch(const Sweep& sweep, double vswrLimit)
{
    if (sweep.size() < 2)
        return {};
    QList<double> ratios = formatValues(sweep, SParam::S11, TraceFormat::Swr);
    // Must come before the search and the walk: a NaN compares false with the limit, so findEdges
    // would take it for a point inside the band.
    std::ranges::replace_if(
        ratios, [](double ratio) { return !std::isfinite(ratio); }, kFullReflectionVswr);

    const int best = markerSearchIndex(ratios, MarkerSearch::Min);
    MatchResult result{.valid = ratios[best] < vswrLimit, .bestIndex = best, .bestVswr = ratios[best]};
    if (!result.valid)
        return result;

    // The best point is strictly below the limit here, so any edge lies to one side of it and its
    // segment stays within the sweep.
    const Edges edges = findEdges(ratios, best, 0, [=](double ratio) { return ratio >= vswrLimit; });
    const Band band = interpolateBand(sweep, ratios, edges, vswrLimit);
    // Without a crossing, the end of the sweep stands in, and the real band may be wider than the
    // one reported.
    result.bandLow = band.low.value_or(sweep.first().freq);
    result.bandHigh = band.high.value_or(sweep.last().freq);
    result.bandwidth = result.bandHigh - result.bandLow;
    result.bandwidthPercent = ratioOrZero(100.0 * result.bandwidth, sweep[best].freq);
    return result;
}

LcResonanceResult analyzeLcResonance(const Sweep& sweep, bool shunt, double z0)
{
    if (sweep.size() < kMinResonatorPoints)
        return {};
    const QList<double> magnitudes = formatValues(sweep, SParam::S21, TraceFormat::Linear);
    const int centre = markerSearchIndex(magnitudes, shunt ? MarkerSearch::Min : MarkerSearch::Max);
    const double g = std::clamp(magnitudes[centre], kMinTransmission, kMaxTransmission);

    // A notch is measured halfway in power between its floor and full transmission: g = 0.1 gives
    // about 0.711. A peak is measured at half its own power.
    const double level = shunt ? std::sqrt((1.0 + g * g) / 2.0) : g / std::numbers::sqrt2;
    const Edges edges = findEdges(magnitudes, centre, 1, [=](double m) { return shunt ? m >= level : m <= level; });
    if (!edges.left || !edges.right)
        return {};
    const double f0 = sweep[centre].freq;
    // Taken between whole points at or beyond the level, so the width can exceed the interpolated
    // one by up to a step on each side.
    const double bandwidth = sweep[*edges.right].freq - sweep[*edges.left].freq;
    if (!(bandwidth > 0.0 && f0 > 0.0))
        return {};
    // A shunt circuit sees both ports in parallel, hence z0 / 2, and transmits 2r / (2r + z0): g =
    // 0.5 at 50 Ω gives r = 25 Ω. A series circuit sees them in series.
    return shunt ? seriesCircuit(f0, bandwidth, z0 * g / (2.0 * (1.0 - g)), z0 / 2.0)
                 : seriesCircuit(f0, bandwidth, seriesResistance(g, z0), 2.0 * z0);
}

CrystalResult analyzeCrystal(const Sweep& sweep, double z0)
{
    if (sweep.size() < kMinResonatorPoints)
        return {};
    const QList<double> magnitudes = formatValues(sweep, SParam::S21, TraceFormat::Linear);
    const int peak = markerSearchIndex(magnitudes, MarkerSearch::Max);
    const double g = std::min(magnitudes[peak], kMaxTransmission);

    const double level = g / std::numbers::sqrt2;
    const Edges edges = findEdges(magnitudes, peak, 1, [=](double m) { return m <= level; });
    if (!edges.left || !edges.right)
        return {};
    const double width = interpolateBand(sweep, magnitudes, edges, level).width();
    if (!(width > 0.0))
        return {};

    const LcResonanceResult arm = seriesCircuit(sweep[peak].freq, width, seriesResistance(g, z0), 2.0 * z0);
    CrystalResult result{
        .valid = true, .fs = arm.f0, .fp = kNaN, .rm = arm.r, .lm = arm.l, .cm = arm.c, .cp = kNaN, .q = arm.q};
    // The search runs on the part from the peak upwards, so its index is offset by `peak`.
    const int dip = peak + markerSearchIndex(magnitudes.sliced(peak), MarkerSearch::Min);
    // A minimum at the last point may only be a curve still falling, so `fp` and `cp` stay NaN.
    if (dip > peak && dip < sweep.size() - 1) {
        result.fp = sweep[dip].freq;
        // Follows from fp² = fs²·(1 + cm/cp). A ratio of 1.001 makes `cp` about 500 times `cm`; a
        // dip above the peak keeps the divisor positive.
        result.cp = result.cm / (std::pow(result.fp / result.fs, 2) - 1.0);
    }
    return result;
}

FilterResult analyzeFilter(const Sweep& sweep)
{
    if (sweep.size() < 3)
        return {};
    const QList<double> db = formatValues(sweep, SParam::S21, TraceFormat::LogMag);
    const int peak = markerSearchIndex(db, MarkerSearch::Max);
    const auto bandAt = [&](double dropDb) {
        const double level = db[peak] - dropDb;
        return interpolateBand(sweep, db, findEdges(db, peak, 0, [=](double value) { return value < level; }), level);
    };
    const Band passBand = bandAt(3.0);

    FilterResult result{.valid = true, .type = filterType(db, db[peak], passBand)};
    result.peakFreq = sweep[peak].freq;
    result.peakDb = db[peak];
    result.insertionLoss = -db[peak];
    if (passBand.low && passBand.high) {
        result.low3 = *passBand.low;
        result.high3 = *passBand.high;
        result.centre = std::sqrt(result.low3 * result.high3);
    }
    result.bw3 = passBand.width();
    result.bw6 = bandAt(6.0).width();
    // A sweep that does not fall 60 dB on both sides gives 0 here, and so a shape factor of 0.
    result.bw60 = bandAt(60.0).width();
    result.q = ratioOrZero(result.centre, result.bw3);
    result.shapeFactor = ratioOrZero(result.bw60, result.bw6);
    return result;
}
