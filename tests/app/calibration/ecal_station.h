#pragma once

#include "app/calibration/ecal_access.h"
#include "app/calibration/ecal_dialog.h"
#include "tests/support/printers.h"
#include "tests/support/pty_host.h"
#include "tests/support/sabrel_cal_emulator.h"

#include <QLabel>
#include <QPushButton>

#include <gmock/gmock.h>

/// An emulated module on a port of its own.
struct PluggedModule
{
    SabrelCalEmulator emulator;
    PtyHost host{emulator};
};

/// Lists `ports`, which must outlive it. Time-outs are generous, and the relays need no time to settle.
inline ECalAccess emulatedModules(const QStringList& ports)
{
    return {[&ports] { return ports; }, PtyHost::linkOptions(), {.wait = [](int) {}}};
}

inline void press(const ECalDialog& dialog, const char* button)
{
    dialog.findChild<QPushButton*>(button)->click();
}

inline QString statusOf(const ECalDialog& dialog)
{
    return dialog.findChild<QLabel*>("statusLabel")->text();
}
