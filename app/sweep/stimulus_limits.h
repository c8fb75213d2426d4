#pragma once

#include "app/sweep/frequency_range.h"
#include "core/settings/profile.h"

struct VnaInfo;

inline constexpr int kMinSweepPoints = 2;

/// What an analyser can sweep.
struct StimulusLimits
{
    double minHz = 0.0;
    double maxHz = 0.0;
    double fullRangeMaxHz = 0.0; ///< Upper end of the "Full range" preset.
    int maxPoints = 0;

    /// In MHz, and never collapsed.
    FrequencyRange bounds() const;

    bool operator==(const StimulusLimits&) const = default;
};

/// What is assumed of a family while none of its devices is connected.
StimulusLimits profileLimits(Profile profile);

/// What a device reports, with the profile's limits for whatever it leaves out.
StimulusLimits deviceLimits(const VnaInfo& info, Profile profile);
