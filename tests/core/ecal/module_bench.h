#pragma once

#include "core/ecal/module.h"
#include "tests/support/printers.h"
#include "tests/support/pty_host.h"
#include "tests/support/sabrel_cal_emulator.h"

#include <atomic>

#include <gmock/gmock.h>

inline constexpr auto kTimeoutText = "Timeout waiting for the device prompt.";

/// An emulated module and the connection to it. Pauses are noted instead of slept. Time-outs are generous: a test that
/// runs into one shortens it just before, to `kImpatientMs`.
struct ModuleBench
{
    static constexpr int kImpatientMs = 1;

    explicit ModuleBench(bool connected = true)
    {
        module.timing.wait = [this](int ms) {
            waits.append(ms);
            clockMs = clockMs + ms;
        };
        if (connected) {
            EXPECT_TRUE(ecal::connect(module, host.portName()));
        }
        waits.clear();
    }

    /// What was sent after the identification.
    QByteArrayList commands() const { return emulator.commands().mid(1); }

    SabrelCalEmulator emulator;
    PtyHost host{emulator};
    ecal::Module module{PtyHost::linkOptions()};
    QList<int> waits;
    std::atomic<double> clockMs = 0.0; ///< advanced by the pauses alone
    QString error;
};
