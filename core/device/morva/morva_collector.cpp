/*
 * Sorts decoded records into a frequency-ordered sweep by index and tallies each kind of
 * irregularity on the way. Records go in one at a time; the first usable one for an index wins.
 * Gap filling comes last, and it writes values without marking those points as received, so the
 * missing count still reflects measurements alone.
 */
#include "core/device/morva/morva_collector.h"

#include <algorithm>

namespace morva {
namespace {

/// A record further ahead of the sweep than this was measured before the FIFO was reset.
constexpr int kStaleWindow = 64;
constexpr int kMissingIndicesLength = 80;

} // namespace

Collector::Collector(const Grid& grid)
    : points_(grid.points)
    , have_(grid.points)
{
    int index = 0;
    for (SweepPoint& point : points_)
        point.freq = grid.frequency(index++);
}

void Collector::add(const Record& record)
{
    if (record.fault == Record::Fault::Checksum || record.fault == Record::Fault::Unaligned) {
        ++tally_.badRecords;
        return;
    }
    if (record.checkByte == 0)
        ++tally_.zeroChecksum;
    if (record.index >= points_.size())
        return;

    // Only placed records move the limit: before the first, index 64 is accepted and 65 dropped;
    // after index 10 is placed, the limit is 75.
    if (record.index > placedEnd_ + kStaleWindow) {
        ++tally_.staleDropped;
    } else if (have_[record.index]) {
        ++tally_.repeats;
    } else if (record.fault == Record::Fault::ZeroReference) {
        ++tally_.badRecords;
    } else {
        SweepPoint& point = points_[record.index];
        point.s11 = record.s11;
        point.s21 = record.s21;
        have_[record.index] = true;
        placedEnd_ = std::max(placedEnd_, record.index + 1);
        if (tally_.placed++ == 0)
            tally_.firstIndex = record.index;
    }
}

Sweep Collector::placedPoints() const
{
    Sweep placed;
    placed.reserve(tally_.placed);
    for (int i = 0; i < placedEnd_; ++i) {
        if (have_[i])
            placed.append(points_[i]);
    }
    return placed;
}

void Collector::fillGaps()
{
    // With nothing placed, the run would span the whole sweep and have no neighbour to copy from.
    if (tally_.placed == 0)
        return;
    auto gap = std::ranges::find(have_, false);
    while (gap != have_.end()) {
        const auto end = std::find(gap, have_.end(), true);
        fillRun(int(gap - have_.begin()), int(end - have_.begin()));
        gap = std::find(end, have_.end(), false);
    }
}

void Collector::fillRun(int first, int end)
{
    // A run that touches an end uses its one measured neighbour for both sides, which gives a
    // constant. With 2 to 4 missing, t is 0.25, 0.5 and 0.75 between points 1 and 5.
    const SweepPoint below = points_[first > 0 ? first - 1 : end];
    const SweepPoint above = points_[end < points_.size() ? end : first - 1];
    for (int i = first; i < end; ++i) {
        const double t = double(i - first + 1) / (end - first + 1);
        points_[i].s11 = below.s11 + (above.s11 - below.s11) * t;
        points_[i].s21 = below.s21 + (above.s21 - below.s21) * t;
        if (tally_.missingIndices.size() < kMissingIndicesLength)
            tally_.missingIndices += QString::number(i) + ' ';
    }
    tally_.interpolated += end - first;
}

bool Collector::sawAnomaly() const
{
    return missing() > 0 || tally_.firstIndex > 0 || tally_.repeats > 0 || tally_.badRecords > 0 ||
           tally_.zeroChecksum > 0 || tally_.staleDropped > 0;
}

} // namespace morva
