#pragma once

#include "core/ecal/module.h"

/// How SabrelCAL modules are found and reached. The default is the real system.
struct ECalAccess
{
    std::function<QStringList()> listPorts = ecal::availablePorts;
    LinkOptions link;
    ecal::Timing timing;
};
