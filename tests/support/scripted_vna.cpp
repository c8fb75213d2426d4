/*
 * Produces sweeps whose values follow from the call number, while a test steers them through the
 * shared Script: it can hold a sweep at a point, cancel it or edit its result.
 */
#include "tests/support/scripted_vna.h"

#include <QThread>

ScriptedVna::ScriptedVna(Script& script)
    : script_(script)
{
    setKind(DeviceKind::Kestel);
    info_.name = "Scripted";
    info_.maxPoints = script.maxPoints;
}

Sweep ScriptedVna::sweep(double startHz, double stopHz, int points, QString* error)
{
    script_.note("sweep");
    segments_.append({startHz, stopHz, points});
    // A sweep that is cancelled later has used up its number too.
    const int call = static_cast<int>(segments_.size());

    Sweep result;
    for (int i = 0; i < points; ++i) {
        while (script_.holdAtPoint == i && !sweepCancelled()) {
            script_.holding = true;
            QThread::msleep(1);
        }
        script_.holding = false;
        if (sweepCancelled()) {
            *error = "Sweep cancelled.";
            return {};
        }
        const double hz = std::lerp(startHz, stopHz, double(i) / (points - 1));
        result.append({hz, 1.0 * call, 2.0 * call, 3.0 * call, 4.0 * call});
        if (wantsPartial(i + 1))
            deliverPartial(result);
    }
    mutableStats().lastSweepMs = script_.sweepMs;
    // Runs after the last point, so partial lists delivered earlier hold the unedited values.
    if (script_.edit)
        script_.edit(call, result, error);
    return result;
}
