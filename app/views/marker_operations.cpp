/*
 * Turns the selected marker into a new sweep range or an added delay. markerOperation() lets
 * rangeFromMarker() work out the range in Hz, writes it to the stimulus in MHz and starts a new
 * sweep; the delay takes its own path and leaves the range alone.
 */
#include "app/views/marker_operations.h"

#include "app/calibration/calibration_state.h"
#include "app/sweep/stimulus.h"
#include "app/sweep/sweep_control.h"
#include "app/views/markers.h"
#include "app/views/trace_list.h"
#include "core/base/units.h"

namespace {

constexpr double kLeastSpanHz = 1e3;
constexpr double kLowestStartHz = 10e3;

} // namespace

std::optional<RangeHz> rangeFromMarker(MarkerOperation operation, RangeHz range, double markerHz,
                                       std::optional<double> deltaRefHz)
{
    switch (operation) {
    case MarkerOperation::ToStart:
        // The stop stays unless the marker has reached it: with 1 to 3 MHz and a marker at 5 MHz
        // the result is 5 to 5.001 MHz.
        return RangeHz{markerHz, std::max(markerHz + kLeastSpanHz, range.stop)};
    case MarkerOperation::ToStop:
        return RangeHz{std::min(markerHz - kLeastSpanHz, range.start), markerHz};
    case MarkerOperation::ToCentre: {
        const double half = std::max(range.stop - range.start, kLeastSpanHz) / 2;
        // The span is kept unless the start hits the lower bound: a span of 4 MHz around 1 MHz
        // gives 10 kHz to 3 MHz, not -1 to 3 MHz.
        return RangeHz{std::max(markerHz - half, kLowestStartHz), markerHz + half};
    }
    case MarkerOperation::ToSpan:
        // The other end is the delta reference or, without one, the middle of the range. If the
        // marker is exactly there, no range results and nothing is swept.
        if (const double otherHz = deltaRefHz.value_or((range.start + range.stop) / 2); otherHz != markerHz)
            return RangeHz{std::min(markerHz, otherHz), std::max(markerHz, otherHz)};
        break;
    case MarkerOperation::ToDelay:
        break;
    }
    return std::nullopt;
}

MarkerOperations::MarkerOperations(const Markers& markers, const TraceList& traces, Stimulus& stimulus,
                                   SweepControl& sweeps, CalibrationState& calibration)
    : markers_(markers)
    , traces_(traces)
    , stimulus_(stimulus)
    , sweeps_(sweeps)
    , calibration_(calibration)
{
}

void MarkerOperations::markerOperation(MarkerOperation operation) const
{
    if (!markers_.selected().on || markers_.data().isEmpty())
        return;
    if (operation == MarkerOperation::ToDelay) {
        addDelayAtMarker();
        return;
    }
    const RangeHz present{stimulus_.startMHz() * kHzPerMHz, stimulus_.stopMHz() * kHzPerMHz};
    if (const auto range = rangeFromMarker(operation, present, markers_.selected().freq, markers_.deltaRefHz())) {
        stimulus_.setStimulusRange(range->start / kHzPerMHz, range->stop / kHzPerMHz);
        sweeps_.sweepAfresh();
    }
}

void MarkerOperations::addDelayAtMarker() const
{
    const Sweep data = markers_.data();
    if (data.first().freq >= data.last().freq)
        return; // without a span the slope of the phase is only noise
    const Marker& marker = markers_.selected();
    const SParam param = traces_.traces().at(marker.trace).ch;
    // The delay can be undefined at a point; a value that is not finite must not enter the
    // correction.
    if (const double seconds = groupDelay(data, param).value(nearestPointIndex(data, marker.freq));
        std::isfinite(seconds))
        calibration_.addDelay(param, seconds);
}
