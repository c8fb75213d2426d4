#pragma once

#include "core/device/simulator/sim_dut.h"
#include "core/device/vna_device.h"

/// An analyser without hardware, which measures models or replays an imported file.
///
/// With `QUARLYN_SIM_DROP_AFTER` set to N when it opens, it loses its link after N sweeps.
class SimulatorVna : public VnaDevice
{
public:
    /// The plain form measures S11 and S21 with noise, the two-port demonstration all four parameters without.
    explicit SimulatorVna(bool twoPortDemo);

    SimDut dutModel() const { return dutModel_; }
    void setDutModel(SimDut model) { dutModel_ = model; }
    /// Also selects `SimDut::Imported`.
    void setImportedData(const Sweep& points, bool twoPort);

    /// Ignores the port and always succeeds.
    bool open(const QString& port, QString* error) override;
    void close() override { open_ = false; }
    bool isOpen() const override { return open_ && !linkLost_; }
    bool connectionLost() override { return linkLost_; }

    const VnaInfo& info() const override { return info_; }
    QString serialNumber() const override { return "5im00000-00000000-00000001"; }
    bool isFullTwoPort() const override { return dutModel_ == SimDut::Imported ? importedTwoPort_ : twoPortDemo_; }

    void pause() override {}
    void resume() override {}
    Sweep sweep(double startHz, double stopHz, int points, QString* error) override;

    void setAveraging(int n) override;
    QList<int> supportedIfBandwidths() const override { return {16000, 8000, 2000, 666, 200, 62}; }
    int ifBandwidth() const override { return ifBandwidthHz_; }
    void setIfBandwidth(int hz) override { ifBandwidthHz_ = hz; }

    double batteryVoltage() override { return 4.012; }
    bool screenshot(Screenshot* out, QString* error) override;
    bool setClock(qint64 /*secsSinceEpoch*/, QString* /*error*/) override { return true; }

private:
    Sweep replay(double startHz, double stopHz, int points) const;
    Sweep model(double startHz, double stopHz, int points) const;
    SweepPoint withNoise(SweepPoint point) const;

    const bool twoPortDemo_;
    VnaInfo info_;
    bool open_ = false;
    int sweepsUntilDrop_ = -1; ///< Negative: never.
    bool linkLost_ = false;
    SimDut dutModel_ = SimDut::Antenna;
    int averaging_ = 1; ///< It only scales the noise.
    int ifBandwidthHz_ = 8000;
    Sweep importedPoints_;
    bool importedTwoPort_ = false;
};
