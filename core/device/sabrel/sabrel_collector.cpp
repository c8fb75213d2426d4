/*
 * Decodes each payload and stores it under its index; for one sweep, point 0 starts afresh, and a
 * point before it or a repeated one is refused.
 */
#include "core/device/sabrel/sabrel_collector.h"

#include "core/device/sabrel/sabrel_payloads.h"

SabrelCollector::SabrelCollector(int points, Source source)
    : source_(source)
    , points_(points)
    , received_(points)
{
}

bool SabrelCollector::add(const QByteArray& payload)
{
    SabrelDatapoint datapoint;
    SweepPoint point;
    if (!decodeDatapoint(payload, &datapoint) || datapoint.index >= points_.size() ||
        !datapointToSweepPoint(datapoint, &point))
        return false;

    if (source_ == Source::OneSweep) {
        if (datapoint.index == 0) {
            received_.assign(received_.size(), false);
            contiguous_ = 0;
        } else if (contiguous_ == 0 || received_[datapoint.index]) {
            return false;
        }
    }
    points_[datapoint.index] = point;
    received_[datapoint.index] = true;
    // A late point may carry the count past later ones: with 0, 1 and 3 stored, point 2 takes it
    // from 2 to 4.
    while (!isComplete() && received_[contiguous_])
        ++contiguous_;
    return true;
}
