#pragma once

#include <QObject>

class Connection;
class DeviceService;
class StatusLine;
class Stimulus;
class SweepControl;

/// Opens the simulator and chooses what it measures.
class SimulatorControl : public QObject
{
    Q_OBJECT

public:
    SimulatorControl(DeviceService& service, Connection& connection, Stimulus& stimulus, SweepControl& sweeps,
                     StatusLine& status, QWidget* window);

    void connectSimulator();
};
