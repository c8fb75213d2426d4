/*
 * Puts a scripted analyser behind a device service, with the stimulus and sweep control on top, so
 * that tests can run whole sweeps and read back the driver calls these caused. Connecting and
 * disconnecting follow one order: first the service, then the sweep control, then the stimulus
 * limits.
 */
#pragma once

#include "app/sweep/stimulus.h"
#include "app/sweep/sweep_control.h"
#include "app/ui/status_line.h"
#include "core/device/device_service.h"
#include "tests/support/printers.h"
#include "tests/support/scripted_vna.h"

#include <gmock/gmock.h>

inline void PrintTo(const FrequencyRange& range, std::ostream* out)
{
    *out << qPrintable(QString("%1 to %2 MHz").arg(range.start, 0, 'f', 7).arg(range.stop, 0, 'f', 7));
}

/// The stimulus and sweep control over a scripted analyser of 10 kHz to 2 GHz and 1001 points.
struct SweepBench
{
    void connectDevice()
    {
        ASSERT_TRUE(service.openPort("scripted"));
        sweeps.adoptDevice();
        stimulus.applyStimulusLimits();
        // Drops the calls made while connecting, so that a test's list starts with its own.
        script.takeCalls();
    }

    void disconnectDevice()
    {
        service.requestClose();
        sweeps.releaseDevice();
        stimulus.applyStimulusLimits();
    }

    // Declared first and so destroyed last, because the service's openDevice reads it.
    Script script;
    DeviceService service{
        {.openDevice = [this](const QString&, QString*) { return std::make_unique<ScriptedVna>(script); },
         .partialIntervalMs = 0,
         .shutdownLimitMs = 60'000}};
    StatusLine status;
    Stimulus stimulus{service};
    SweepControl sweeps{service, stimulus, status};
};
