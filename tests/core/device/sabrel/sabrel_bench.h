#pragma once

#include "core/device/sabrel/sabrel_vna_device.h"
#include "tests/support/printers.h"
#include "tests/support/sabrel_emulator.h"
#include "tests/support/sabrel_hosts.h"

/// The emulator sends single-precision numbers.
inline constexpr double kSabrelTolerance = 1e-6;

/// What the rig reads on a grid of 1 MHz steps.
inline Sweep rawSweep(MeasurementRig& rig, int points, double startHz = 1e6)
{
    Sweep sweep;
    for (int i = 0; i < points; ++i)
        sweep.append(rig.measure(startHz + i * 1e6));
    return sweep;
}

/// The driver on an emulated transport.
struct SabrelBench
{
    explicit SabrelBench(const SabrelModel& model = {}, int maxChunkBytes = 4096)
        : emulator(rig, model)
        , transport(new EmulatedSabrelTransport(emulator, maxChunkBytes))
        , vna(std::unique_ptr<SabrelTransport>(transport))
    {
        rig.setErrorBox(typicalErrors);
    }

    /// Forgets the packets of the opening.
    bool open()
    {
        const bool opened = vna.open({}, &error);
        emulator.takeRequests();
        return opened;
    }

    Sweep sweep(int points, double startHz = 1e6)
    {
        error.clear();
        return vna.sweep(startHz, startHz + (points - 1) * 1e6, points, &error);
    }

    MeasurementRig rig;
    SabrelEmulator emulator;
    EmulatedSabrelTransport* transport; ///< owned by the driver
    SabrelVnaDevice vna;
    QString error;
};
