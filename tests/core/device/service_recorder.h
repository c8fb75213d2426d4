/*
 * Turns the signals of a DeviceService into short lines of text that a test can compare as a list.
 * Its slots run in the emitting thread while the test reads from its own, so the lists are reached
 * through keep(), copy() and take(), which share one mutex. Partial sweeps and progress go into
 * lists of their own, because their number varies from run to run.
 */
#pragma once

#include "core/device/device_service.h"
#include "tests/support/wait.h"

#include <mutex>

/// Writes down the signals of a service in the order of their emission, whichever thread emits them. It must outlive
/// the service's worker.
class ServiceRecorder
{
public:
    void watch(DeviceService& service)
    {
        // Connecting without a receiver object makes Qt call the slot directly in the emitting
        // thread. It also means that the connection lasts as long as the service.
        const auto on = [&service](auto signal, auto slot) { QObject::connect(&service, signal, slot); };
        on(&DeviceService::opened, [this](bool ok, const QString& port, const QString& error) {
            note(QString(ok ? "opened %1%2" : "not opened %1%2").arg(port, error));
        });
        on(&DeviceService::closed, [this] { note("closed"); });
        on(&DeviceService::sweepPartial, [this](quint64, const Sweep& points) { keep(partials_, points); });
        on(&DeviceService::sweepFinished, [this](quint64 id, const Sweep& points, const QString& error) {
            note(QString("sweep %1: %2 points %3").arg(id).arg(points.size()).arg(error));
        });
        on(&DeviceService::deviceLost, [this](const QString& reason, const QString& port, bool simulated) {
            note(QString("lost %1%2: %3").arg(port, simulated ? "simulator" : "", reason));
        });
        on(&DeviceService::deviceRestarting, [this](const QString& port) { note("restarting " + port); });
        on(&DeviceService::flashProgress, [this](int percent) { keep(progress_, percent); });
        on(&DeviceService::flashFinished,
           [this](bool ok, const QString& error) { note((ok ? "flashed " : "not flashed ") + error); });
        on(&DeviceService::screenshotReady, [this](const Screenshot& shot, const QString& error) {
            note(QString("screen %1x%2 %3").arg(shot.width).arg(shot.height).arg(error));
        });
    }

    /// Waits for `count` signals other than partial lists and progress, then takes all that have come.
    QStringList take(int count = 1)
    {
        // A time-out is not reported here: the caller gets the shorter list, and its comparison
        // shows what is missing.
        std::ignore = waitUntil([&] { return copy(events_).size() >= count; });
        const std::lock_guard guard(mutex_);
        return std::exchange(events_, {});
    }

    QList<Sweep> partials() const { return copy(partials_); }
    QList<int> progress() const { return copy(progress_); }

private:
    // Trimming removes the blank that an empty error leaves: "sweep 1: 501 points " loses its last
    // character.
    void note(const QString& event) { keep(events_, event.trimmed()); }

    template <typename T>
    void keep(QList<T>& list, const T& value)
    {
        const std::lock_guard guard(mutex_);
        list.append(value);
    }

    template <typename T>
    QList<T> copy(const QList<T>& list) const
    {
        const std::lock_guard guard(mutex_);
        // Built from iterators, the result has a buffer of its own; a plain QList copy would share
        // it with the list that other threads append to.
        return QList<T>(list.begin(), list.end());
    }

    mutable std::mutex mutex_;
    QStringList events_;
    QList<Sweep> partials_;
    QList<int> progress_;
};
