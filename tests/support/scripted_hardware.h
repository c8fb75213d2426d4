#pragma once

#include "tests/support/scripted_vna.h"
#include "tests/support/window_rig.h"

/// A machine with one port, behind which `script` plays an analyser.
inline Hardware scriptedHardware(Script& script)
{
    Hardware hardware = noHardware();
    hardware.ports.list = [] { return QList<PortEntry>{{"ttyScripted", "ttyScripted"}}; };
    hardware.service.openDevice = [&script](const QString&, QString*) { return std::make_unique<ScriptedVna>(script); };
    return hardware;
}
