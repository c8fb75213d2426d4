#pragma once

#include <QList>
#include <QString>

/// What the simulator has connected to its ports. The values are stored in settings files.
enum class SimDut {
    Antenna = 0,
    Filter = 1,
    Crystal = 2,
    Cable = 3,
    Rlc = 4,
    Open = 5,
    Short = 6,
    Load = 7,
    Thru = 8,
    Isolation = 9,
    Imported = 10,
    OpenPort2 = 11,
    ShortPort2 = 12,
    LoadPort2 = 13,
};

struct SimDutEntry
{
    SimDut model = SimDut::Antenna;
    QString name; ///< English, untranslated.
};

/// The models that the user may pick. The port-2 standards are set only by the calibration.
const QList<SimDutEntry>& simDutModels();
