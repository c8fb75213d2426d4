/*
 * Holds the table of bands behind the preset buttons and fits a band to what a device can sweep:
 * whether it is offered, where its upper edge ends, and which range to sweep for it.
 */
#include "app/sweep/band_presets.h"

#include "core/base/units.h"

#include <algorithm>
#include <array>

namespace {

constexpr double kBandMargin = 0.1;

constexpr auto kBandPresets = std::to_array<BandPreset>({
    {"160 m", 1.8e6, 2e6},
    {"80 m", 3.5e6, 4e6},
    {"60 m", 5.3e6, 5.4e6},
    {"40 m", 7e6, 7.3e6},
    {"30 m", 10.1e6, 10.15e6},
    {"20 m", 14e6, 14.35e6},
    {"17 m", 18.068e6, 18.168e6},
    {"15 m", 21e6, 21.45e6},
    {"12 m", 24.89e6, 24.99e6},
    {"10 m", 28e6, 29.7e6},
    {"6 m", 50e6, 54e6},
    {"4 m", 70e6, 70.5e6},
    {"2 m", 144e6, 148e6},
    {"1.25 m", 222e6, 225e6},
    {"70 cm", 420e6, 450e6},
    {"LoRa / ISM 433", 433.05e6, 434.79e6},
    {"ISM 868", 863e6, 870e6},
    {"ISM 915", 902e6, 928e6},
    {"23 cm", 1240e6, 1300e6},
    {"GPS L1", 1565e6, 1585e6},
    {"13 cm / Wi-Fi 2.4", 2300e6, 2500e6},
    {"9 cm", 3300e6, 3500e6},
    {"Wi-Fi 5", 5150e6, 5850e6},
    {"HF 1–30 MHz", 1e6, 30e6},
    {"Full range", 50e3, 6300e6, true},
});

double upperLimitHz(const BandPreset& preset, const StimulusLimits& limits)
{
    return preset.extended ? limits.fullRangeMaxHz : limits.maxHz;
}

} // namespace

bool BandPreset::offered(const StimulusLimits& limits) const
{
    // The start alone decides, so a band that the device covers in part is offered: with a limit
    // of 900 MHz, ISM 868 is, and ISM 915, which starts at 902 MHz, is not.
    return extended || limits.maxHz > startHz;
}

double BandPreset::reachableStopHz(const StimulusLimits& limits) const
{
    return std::min(stopHz, upperLimitHz(*this, limits));
}

FrequencyRange BandPreset::sweepRange(const StimulusLimits& limits) const
{
    // The 2 m band, 144 to 148 MHz, gets 0.4 MHz on each side and is swept from 143.6 to 148.4
    // MHz.
    const double marginHz = extended ? 0.0 : (stopHz - startHz) * kBandMargin;
    const double highHz = std::min(stopHz + marginHz, upperLimitHz(*this, limits));
    return fitRange({(startHz - marginHz) / kHzPerMHz, highHz / kHzPerMHz}, limits.bounds());
}

std::span<const BandPreset> bandPresets()
{
    return kBandPresets;
}
