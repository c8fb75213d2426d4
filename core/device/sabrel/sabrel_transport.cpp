/*
 * Provides the drain loop, built on readChunk(), and the default clock and sleep.
 */
#include "core/device/sabrel/sabrel_transport.h"

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>

void SabrelTransport::drain(int perReadMs, int totalMs)
{
    const qint64 endMs = nowMs() + totalMs;
    // The last read is cut to the time left, so a device that keeps sending cannot prolong the
    // loop.
    for (qint64 leftMs = totalMs; leftMs > 0; leftMs = endMs - nowMs()) {
        if (readChunk(std::min(perReadMs, int(leftMs)), nullptr).isEmpty())
            return;
    }
}

qint64 SabrelTransport::nowMs() const
{
    return QDeadlineTimer::current(Qt::PreciseTimer).deadline();
}

void SabrelTransport::sleep(int ms)
{
    QThread::msleep(ms);
}
