#pragma once

#include "app/charts/chart_pane.h"
#include "app/views/markers.h"
#include "app/views/trace_list.h"
#include "tests/support/printers.h"
#include "tests/support/scripted_hardware.h"

#include <QComboBox>
#include <QJsonObject>

#include <gmock/gmock.h>

/// The whole window over an analyser that reads the simulator's models through their error box, but without noise.
/// TR1 (S11) and TR4 (S21) are in dB on the first chart, and TR3 is on the Smith chart.
class ReadoutTest : public testing::Test
{
protected:
    ReadoutTest();

    /// Connects, calibrates over this range with the Calibrate panel, and sweeps `model`.
    void measure(SimDut model, double startMHz, double stopMHz, int points);
    /// 400 to 470 MHz in steps of 100 kHz.
    void measureAntenna() { measure(SimDut::Antenna, 400, 470, 701); }
    /// Connects and sweeps, uncalibrated, something whose S11 and S21 are both `response(Hz)`.
    void measure(const std::function<Complex(double)>& response, double startMHz, double stopMHz, int points);

    /// Imports the present settings with these top-level members replaced.
    void importSettings(const QJsonObject& members);

    void choose(const QString& comboName, const QString& text) const;
    QComboBox& combo(const QString& name) const { return rig.get<QComboBox>(name); }
    Markers& markers() const { return rig.get<Markers>(); }
    TraceList& traces() const { return rig.get<TraceList>(); }
    ChartPane& pane(int slot = 0) const;

private:
    void connectAnalyser(double startMHz, double stopMHz, int points);
    void attach(std::function<SweepPoint(double)> reading);

    std::mutex mutex_;
    std::function<SweepPoint(double)> reading_;
    Script script_;

protected:
    WindowRig rig{scriptedHardware(script_)}; // after the script, which it uses until it is gone
};
