/*
 * Elapsed time comes from the steady clock, so a changed wall-clock time can neither shorten nor
 * stretch a wait.
 */
#include "firmware/dfu_clock.h"

#include <chrono>
#include <thread>

DfuClock DfuClock::system()
{
    using std::chrono::milliseconds;
    return {
        .nowMs =
            [] { return duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count(); },
        .sleepMs = [](qint64 ms) { std::this_thread::sleep_for(milliseconds(ms)); },
    };
}
