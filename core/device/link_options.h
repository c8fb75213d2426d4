#pragma once

#include <QStringList>

#include <functional>

/// What the links to devices take from their surroundings. The defaults are the real system.
struct LinkOptions
{
    /// The names of the serial ports that are present. Empty: ask the system.
    std::function<QStringList()> listSerialPorts;
    /// Stretches (above 1) or shortens (below 1) every wait for a device.
    double timeoutScale = 1.0;

    int scaledMs(int timeoutMs) const { return qRound(timeoutMs * timeoutScale); }
};
