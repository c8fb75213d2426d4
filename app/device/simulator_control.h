#pragma once

#include "core/device/simulator/sim_dut.h"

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

    /// Opens it on `model`.
    void connectSimulator();
    /// Opens the two-port demonstration.
    void connectDemo();

    SimDut model() const { return model_; }
    /// Measures the model at once if the simulator is connected.
    void setSimDut(SimDut model);

    /// Asks for a Touchstone file, which the connected simulator then replays over the file's own range.
    void browseSimulatorDut();
    /// Names the file imported last; empty when there is none.
    QString importNote() const;

signals:
    /// `model` and `importNote` are those of a new file.
    void fileImported();

private:
    bool requireSimulator(const QString& title) const;

    DeviceService& service_;
    Connection& connection_;
    Stimulus& stimulus_;
    SweepControl& sweeps_;
    StatusLine& status_;
    QWidget* window_;

    SimDut model_ = SimDut::Antenna;
    QString importedName_;
    qsizetype importedPoints_ = 0;
};
