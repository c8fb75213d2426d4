/*
 * Measures the time between the ticks of a 20 ms timer on the owner's thread, and reports a gap
 * above 120 ms once the thread runs again.
 */
#include "app/window/stall_probe.h"

#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int kTickMs = 20;
constexpr qint64 kLongestUnnoticedMs = 120;

} // namespace

void startStallProbe(QObject* owner)
{
    auto* timer = new QTimer(owner);
    QObject::connect(timer, &QTimer::timeout, timer, [sinceTick = QElapsedTimer()]() mutable {
        // The clock is invalid until the first tick, so start-up is not counted.
        if (sinceTick.isValid() && sinceTick.elapsed() > kLongestUnnoticedMs)
            std::fprintf(stderr, "TIMING stall: %lld ms\n", sinceTick.elapsed());
        sinceTick.start();
    });
    timer->start(kTickMs);
}
