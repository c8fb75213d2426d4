#pragma once

#include "app/sweep/stimulus_limits.h"

#include <span>

/// A band that one button selects.
struct BandPreset
{
    const char* name;
    double startHz;
    double stopHz;
    bool extended = false; ///< Stands for all that the device can sweep, not for a band.

    /// Whether the device reaches the band.
    bool offered(const StimulusLimits& limits) const;

    /// The upper band edge, as far as the device goes.
    double reachableStopHz(const StimulusLimits& limits) const;

    /// What to sweep: the band and a tenth of its width on each side.
    FrequencyRange sweepRange(const StimulusLimits& limits) const;
};

/// In button order.
std::span<const BandPreset> bandPresets();
