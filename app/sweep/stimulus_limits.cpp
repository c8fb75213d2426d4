/*
 * Puts together what can be swept, from a profile's fixed limits and from what a connected device
 * reports.
 */
#include "app/sweep/stimulus_limits.h"

#include "core/base/units.h"
#include "core/device/device_records.h"

#include <algorithm>

FrequencyRange StimulusLimits::bounds() const
{
    const double minMHz = minHz / kHzPerMHz;
    // At least one hertz wide even if the maximum is not above the minimum, so that clamping to it
    // has ordered ends.
    return {minMHz, std::max(maxHz / kHzPerMHz, minMHz + kOneHzInMHz)};
}

StimulusLimits profileLimits(Profile profile)
{
    constexpr double kMinHz = 10e3;
    switch (profile) {
    case Profile::Kestel:
        return {kMinHz, 900e6, 900e6, 401};
    case Profile::Sabrel:
        return {kMinHz, 6e9, 6e9, 4501};
    case Profile::Morva:
        break;
    }
    return {kMinHz, 6.3e9, 6.3e9, 65535};
}

StimulusLimits deviceLimits(const VnaInfo& info, Profile profile)
{
    StimulusLimits limits = profileLimits(profile);
    if (info.minHz > 0)
        limits.minHz = info.minHz;
    if (info.maxHz > 0)
        limits.maxHz = info.maxHz;
    // Follows maxHz, on whose final value it falls back.
    limits.fullRangeMaxHz = info.fullRangeMaxHz > 0 ? info.fullRangeMaxHz : limits.maxHz;
    // Callers clamp between kMinSweepPoints and this value, so it must not be the smaller one.
    if (info.maxPoints > 0)
        limits.maxPoints = std::max(info.maxPoints, kMinSweepPoints);
    return limits;
}
