/*
 * Splits a request into linear segments, sweeps them in order for each averaging pass, and returns
 * the mean of the passes or no points at all. `measureSegment` joins the segments in `pass_`;
 * `run` checks the finished pass before adding it to the sum. During a single-pass sweep the
 * device calls back into the runner, which puts the finished segments in front of the partial
 * list. The observer's `cancelled` must be set, since it is called unchecked.
 */
#include "core/device/sweep_runner.h"

#include "core/base/error_text.h"
#include "core/device/morva/morva_vna.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxSegments = 32;
constexpr int kPointsPerSegment = 10;
constexpr double kPassToleranceHz = 1.0;

QList<SweepSegment> logarithmicSegments(double start, double stop, int points)
{
    const int count = std::clamp(points / kPointsPerSegment, 1, kMaxSegments);
    const int intervals = points - 1;

    QList<SweepSegment> segments;
    double from = start;
    int end = 0;
    for (int index = 0; index < count; ++index) {
        // The first segments take one interval more until the remainder is used up. 401 points
        // make 32 segments for 400 intervals: 16 of 13, then 16 of 12.
        const int length = intervals / count + (index < intervals % count ? 1 : 0);
        end += length;
        // The power can round to just above `stop`, which a device at its limit refuses.
        const double to = end == intervals ? stop : start * std::pow(stop / start, double(end) / intervals);
        segments.append({from, to, length + 1});
        // The next segment starts on the very same value, so the two share a point that can be
        // dropped when they are joined.
        from = to;
    }
    return segments;
}

// Walks both lists in step, so `pass` must have at least as many points as `sum`. The frequencies
// stay those of the first pass.
void add(Sweep& sum, const Sweep& pass)
{
    const SweepPoint* term = pass.constData();
    for (SweepPoint& point : sum) {
        point.s11 += term->s11;
        point.s21 += term->s21;
        point.s12 += term->s12;
        point.s22 += term->s22;
        ++term;
    }
}

void divide(Sweep& sum, double divisor)
{
    for (SweepPoint& point : sum) {
        point.s11 /= divisor;
        point.s21 /= divisor;
        point.s12 /= divisor;
        point.s22 /= divisor;
    }
}

} // namespace

QList<SweepSegment> planSegments(const SweepRequest& request, int maxPoints)
{
    if (request.mode == SweepMode::ZeroSpan)
        return {{request.cw, request.cw, request.points}};

    // The inner maximum keeps the upper bound from falling below the lower one, which `std::clamp`
    // does not allow.
    const int points = std::clamp(request.points, 2, std::max(2, maxPoints));
    // A start of zero has no logarithmic grid, as the ratio of stop to start would divide by it.
    // Such a request is swept linearly.
    if (request.mode == SweepMode::Logarithmic && request.start > 0.0)
        return logarithmicSegments(request.start, request.stop, points);
    return {{request.start, request.stop, points}};
}

SweepRunner::SweepRunner(VnaDevice& device, const SweepRequest& request, Observer observer)
    : device_(device)
    , observer_(std::move(observer))
    , segments_(planSegments(request, device.maxPoints()))
    , passes_(std::max(1, request.averages))
{
    // Shared points count once: ten segments of 11 points add 10 each to the initial 1, which
    // makes 101.
    for (const SweepSegment& segment : segments_)
        pointCount_ += qsizetype{segment.points} - 1;

    SweepCallbacks callbacks;
    callbacks.cancelCheck = observer_.cancelled;
    if (observer_.partial && passes_ == 1) {
        callbacks.partialGate = [this](int pointsSoFar) { return partialIsDue(pointsSoFar); };
        callbacks.partialSink = [this](const Sweep& soFar) { reportPartial(soFar); };
    }
    device_.setSweepCallbacks(std::move(callbacks));
}

SweepRunner::~SweepRunner()
{
    // The callbacks hold `this`, so they must not outlive the runner. The device in turn has to
    // outlive it.
    device_.setSweepCallbacks({});
}

SweepResult SweepRunner::run()
{
    // `partialIsDue` reads this timer, so it must run before the first segment. The first partial
    // list waits a full interval too.
    sincePartial_.start();
    Sweep sum;
    for (int pass = 0; pass < passes_; ++pass) {
        // A cancellation noticed between segments leaves `result_` without points and without an
        // error.
        if (!measurePass())
            return result_;
        if (!gridIsSound(sum))
            return {{}, "Sweep returned an invalid or inconsistent frequency grid."};
        if (pass == 0)
            sum.swap(pass_);
        else
            add(sum, pass_);
    }
    if (passes_ > 1)
        divide(sum, passes_);
    return {sum, {}, sum.isEmpty()};
}

bool SweepRunner::measurePass()
{
    pass_.clear();
    return std::ranges::all_of(
        segments_, [this](const SweepSegment& segment) { return !observer_.cancelled() && measureSegment(segment); });
}

// Takes a copy, because the start may be moved below while the plan has to stay the same for the
// next pass.
bool SweepRunner::measureSegment(SweepSegment segment)
{
    if (auto* morva = dynamic_cast<MorvaVna*>(&device_)) {
        // Its steps are whole Hz, so the previous segment may have ended beyond the planned start of this one.
        if (!pass_.isEmpty())
            segment.start = pass_.constLast().freq;
        if (!morva->checkSweepRange(segment.points, &result_.error, segment.start, segment.stop))
            return false;
    }

    const Sweep points = device_.sweep(segment.start, segment.stop, segment.points, &result_.error);
    // The error text decides, even if points came along with it. It is never cleared, as the first
    // error ends the run.
    if (!result_.error.isEmpty()) {
        result_.deviceSilent = true;
        return false;
    }
    if (points.size() != segment.points) {
        result_.deviceSilent = points.isEmpty();
        return fail(&result_.error, QString("Sweep returned %1 of %2 points.").arg(points.size()).arg(segment.points));
    }

    if (pass_.isEmpty())
        pass_ = points;
    else
        pass_.append(points.sliced(1));
    return true;
}

/// Checks the current pass by itself and, unless `firstPass` is empty, against that.
bool SweepRunner::gridIsSound(const Sweep& firstPass) const
{
    // In a zero span all points have the same frequency, so only a real span has to rise.
    const bool mustRise = segments_.first().start != segments_.last().stop;
    for (qsizetype i = 0; i < pass_.size(); ++i) {
        const double hz = pass_[i].freq;
        // The check for finite values is needed because a comparison with NaN is false and would
        // let it through.
        if (!std::isfinite(hz) || (mustRise && i > 0 && hz <= pass_[i - 1].freq))
            return false;
        if (!firstPass.isEmpty() && std::abs(hz - firstPass[i].freq) > kPassToleranceHz)
            return false;
    }
    return true;
}

bool SweepRunner::partialIsDue(qsizetype segmentPoints) const
{
    // The shared point is not counted twice: 21 finished points and 5 of the next segment make 25.
    const qsizetype total = pass_.size() + std::max<qsizetype>(0, segmentPoints - sharedPoints());
    // The list must have grown since the last one and still be incomplete; the full sweep is left
    // to `run`.
    return total > lastPartialSize_ && total < pointCount_ && sincePartial_.elapsed() >= observer_.partialIntervalMs &&
           !observer_.cancelled();
}

void SweepRunner::reportPartial(const Sweep& segmentSoFar)
{
    // The gate and the sink are separate calls, so the size is tested again for the list that
    // really arrived.
    const qsizetype fresh = segmentSoFar.size() - sharedPoints();
    if (fresh <= 0 || pass_.size() + fresh >= pointCount_)
        return;
    sincePartial_.restart();
    lastPartialSize_ = pass_.size() + fresh;
    observer_.partial(pass_ + segmentSoFar.last(fresh));
}
