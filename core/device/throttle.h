#pragma once

#include <QDeadlineTimer>

#include <atomic>

/// Lets something happen once in an interval at most, whichever threads ask.
class Throttle
{
public:
    explicit Throttle(int intervalMs)
        : intervalMs_(intervalMs)
    {
    }

    /// True the first time, and then again once the interval since the last pass is over.
    bool pass()
    {
        const qint64 nowMs = QDeadlineTimer::current().deadline();
        qint64 dueMs = dueMs_;
        return nowMs >= dueMs && dueMs_.compare_exchange_strong(dueMs, nowMs + intervalMs_);
    }

private:
    const int intervalMs_;
    std::atomic<qint64> dueMs_ = 0;
};
