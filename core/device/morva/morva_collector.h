#pragma once

#include "core/device/morva/morva_protocol.h"

#include <vector>

namespace morva {

/// Assembles one linear sweep from records that may be corrupt, repeated, missing or left over from an earlier sweep.
class Collector
{
public:
    struct Tally
    {
        int placed = 0;
        int firstIndex = -1; ///< of the record that was placed first
        int repeats = 0;
        int badRecords = 0;
        int zeroChecksum = 0;
        int staleDropped = 0;
        int interpolated = 0;
        QString missingIndices; ///< the first few, each followed by a blank
    };

    explicit Collector(const Grid& grid);

    void add(const Record& record);
    int missing() const { return int(points_.size()) - tally_.placed; }
    /// Whether the point with this index is in the sweep and still missing.
    bool lacks(int index) const { return index >= 0 && index < int(have_.size()) && !have_[index]; }
    /// The points that have arrived, in frequency order.
    Sweep placedPoints() const;

    /// Bridges each gap with a straight line, and extends the first and last point to the ends.
    void fillGaps();
    const Sweep& points() const { return points_; }

    const Tally& tally() const { return tally_; }
    /// Whether anything departed from one good record for each point, starting with the first.
    bool sawAnomaly() const;

private:
    void fillRun(int first, int end);

    Sweep points_;
    std::vector<bool> have_;
    int placedEnd_ = 0; ///< one above the highest index placed
    Tally tally_;
};

} // namespace morva
