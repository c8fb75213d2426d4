#pragma once

/// How the machine's serial ports and USB analysers are listed. The default is the real system.
struct PortAccess
{
};
