#pragma once

#include "app/calibration/calibrate_panel.h"
#include "app/calibration/calibration_badge.h"
#include "app/calibration/calibration_state.h"
#include "app/calibration/electronic_calibration.h"
#include "app/sweep/stimulus.h"
#include "app/sweep/sweep_control.h"
#include "app/ui/status_line.h"
#include "core/device/device_service.h"
#include "tests/support/calibration_bench.h"
#include "tests/support/complex_matchers.h"
#include "tests/support/log_capture.h"
#include "tests/support/printers.h"
#include "tests/support/sabrel_emulator.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/wait.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>

/// The Calibrate panel and the badge over a real device service, which reaches the simulator and emulated devices.
class CalibrateRig : public testing::Test
{
protected:
    CalibrateRig();
    ~CalibrateRig() override;

    // Connecting, as the window does it. Each ends with one sweep.
    void connectSimulator(SimDut model, bool twoPortDemo = false);
    void connectPort(const QString& port, Profile profile);
    void connectSabrel();
    void disconnectDevice();

    void setStimulus(double startMHz, double stopMHz, int points);
    /// Sweeps once and returns the corrected points.
    Sweep sweep();
    Sweep sweep(SimDut model);
    void awaitIdle();

    /// Clicks a button that the user could click.
    void click(const QString& name);
    /// The same, and waits for the end of the sweep that it starts.
    void measure(const QString& name);
    void measureOnSimulator(const QString& name, SimDut model);
    /// Open, Short, Load and Done on the plain simulator.
    void calibrateSimulator();
    /// Replaces the text of a field or spin box, key by key, and presses Enter.
    void type(const QString& name, const QString& text);

    template <typename Widget = QWidget>
    Widget& get(const QString& name) const
    {
        auto* widget = panel.findChild<Widget*>(name);
        if (!widget)
            throw std::runtime_error("There is no control " + name.toStdString());
        return *widget;
    }
    QString text(const QString& name) const { return get(name).property("text").toString(); }
    double value(const QString& name) const { return get(name).property("value").toDouble(); }
    bool checked(const QString& name) const { return get(name).property("checked").toBool(); }

    /// A one-port calibration with every standard, a lossy kit and a port extension.
    static StoredCalibration benchCalibration();
    static StoredCalibration twoPortCalibration();

    /// Writes a file into `folder` and returns its path.
    QString writeFile(const QString& name, const QByteArray& bytes) const;
    static QByteArray readFile(const QString& path);

    LogCapture log;
    ScriptedPrompts prompts;
    QTemporaryDir folder;
    MeasurementRig analyser;
    SabrelEmulator sabrel{analyser};

    DeviceService service;
    StatusLine status;
    Stimulus stimulus{service};
    SweepControl sweeps{service, stimulus, status};
    CalibrationState calibration{service, sweeps, status};
    QWidget window;
    ElectronicCalibration ecal;
    CalibratePanel panel{service, stimulus, sweeps, calibration, ecal, status, &window};
    CalibrationBadge badge{calibration, sweeps};
    int commits = 0;

private:
    void adopt(Profile profile);
};
