/*
 * Converts profiles to names and clamps outside numbers to a profile, so 7 gives Sabrel.
 */
#include "core/settings/profile.h"

#include <algorithm>

Profile profileFromIndex(int index)
{
    return kProfiles[std::clamp(index, 0, int(kProfiles.size()) - 1)];
}

QString profileName(Profile profile)
{
    static constexpr std::array kNames{"KestelVNA", "MorvaVNA", "SabrelVNA"};
    return kNames[profileIndex(profile)];
}
