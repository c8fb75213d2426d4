#pragma once

#include <QtGlobal>

#include <functional>

/// The time that the limits and waits of an update run on.
struct DfuClock
{
    /// The system's monotonic clock and a real sleep.
    static DfuClock system();

    std::function<qint64()> nowMs;
    std::function<void(qint64 ms)> sleepMs;
};
