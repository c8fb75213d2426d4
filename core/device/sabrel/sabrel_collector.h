#pragma once

#include "core/base/sweep_point.h"

#include <QByteArray>

#include <vector>

/// Assembles one sweep from the payloads of data point packets.
class SabrelCollector
{
public:
    enum class Source {
        OneSweep, ///< every point comes from the same pass of the device, which begins at point 0
        Latest,   ///< each point is the latest seen at its index, so the result may straddle two passes
    };

    SabrelCollector(int points, Source source);

    /// Whether the point was stored.
    bool add(const QByteArray& payload);

    bool isComplete() const { return contiguous_ == points_.size(); }
    /// How many points from the first on have arrived without a gap.
    int contiguous() const { return contiguous_; }
    const Sweep& points() const { return points_; }

private:
    Source source_;
    Sweep points_;
    std::vector<bool> received_;
    int contiguous_ = 0;
};
