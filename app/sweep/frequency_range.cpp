/*
 * Fits, moves and resizes frequency ranges by plain arithmetic, without state. Only the two fit
 * functions round to whole hertz, so a range from the others goes through fitRange() before it is
 * set.
 */
#include "app/sweep/frequency_range.h"

#include "core/base/units.h"

#include <algorithm>
#include <cmath>

namespace {

FrequencyRange around(double center, double halfSpan)
{
    return {center - halfSpan, center + halfSpan};
}

} // namespace

double fitFrequency(double mhz, FrequencyRange bounds)
{
    // NaN is caught first because std::clamp would hand it back unchanged.
    const double inside = std::isnan(mhz) ? bounds.start : std::clamp(mhz, bounds.start, bounds.stop);
    return std::round(inside * kHzPerMHz) / kHzPerMHz;
}

FrequencyRange fitRange(FrequencyRange range, FrequencyRange bounds)
{
    const double a = fitFrequency(range.start, bounds);
    const double b = fitFrequency(range.stop, bounds);
    return {std::min(a, b), std::max(a, b)};
}

FrequencyRange unitedRange(FrequencyRange a, FrequencyRange b)
{
    return {std::min(a.start, b.start), std::max(a.stop, b.stop)};
}

FrequencyRange rangeKeepingCenter(double center, double span, FrequencyRange bounds)
{
    // The nearer bound limits both sides: centre 10 and span 30 above a lower bound of 1 give 1 to
    // 19. A centre outside the bounds makes the room negative, and the range collapses.
    const double room = std::min(center - bounds.start, bounds.stop - center);
    return around(center, std::max(std::min(span / 2, room), 0.0));
}

FrequencyRange rangeKeepingSpan(double center, double span, FrequencyRange bounds)
{
    const double half = std::clamp(span, 0.0, bounds.span()) / 2;
    // Here the centre yields, and the same input gives 1 to 31. When the span fills the bounds,
    // rounding can put the lower limit just above the upper one, which std::clamp does not allow
    // but min and max do.
    return around(std::min(std::max(center, bounds.start + half), bounds.stop - half), half);
}

FrequencyRange zoomedRange(FrequencyRange range, double factor)
{
    return around(range.center(), range.span() * factor / 2);
}

FrequencyRange shiftedRange(FrequencyRange range, double spans)
{
    const double shift = range.span() * spans;
    return {range.start + shift, range.stop + shift};
}
