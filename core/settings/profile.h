#pragma once

#include <QString>

#include <array>

/// Settings and calibrations are kept apart per device family. The values are stored in files.
enum class Profile { Kestel = 0, Morva = 1, Sabrel = 2 };

inline constexpr std::array kProfiles{Profile::Kestel, Profile::Morva, Profile::Sabrel};

constexpr int profileIndex(Profile profile)
{
    return static_cast<int>(profile);
}

/// The profile nearest to a number from outside.
Profile profileFromIndex(int index);

/// "KestelVNA", "MorvaVNA" or "SabrelVNA".
QString profileName(Profile profile);
