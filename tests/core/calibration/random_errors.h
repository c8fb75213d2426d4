#pragma once

#include "tests/support/measurement_rig.h"

#include <numbers>
#include <random>

/// An analyser whose twelve errors are drawn anew for each frequency, and are the same whenever it is asked again.
inline ErrorBox randomErrors(unsigned seed)
{
    return [seed](double hz) {
        std::mt19937_64 random(seed + static_cast<quint64>(hz));
        const auto draw = [&](double low, double high) {
            const double magnitude = std::uniform_real_distribution(low, high)(random);
            return std::polar(magnitude, std::uniform_real_distribution(0.0, 2.0 * std::numbers::pi)(random));
        };
        const auto path = [&] {
            return PathErrors{draw(0, 0.4), draw(0, 0.4), draw(0.1, 2), draw(0, 0.4), draw(0.1, 2), draw(0, 0.02)};
        };
        return AnalyserErrors{path(), path()};
    };
}
