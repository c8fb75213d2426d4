#pragma once

#include "core/device/kestel/kestel_protocol.h"
#include "core/device/serial_link.h"
#include "core/device/vna_device.h"

#include <optional>

/// The driver of KestelVNA devices, which offer a text console on a serial port. Each reply is read whole, so its
/// sweeps can neither be cancelled nor watched while they grow.
class KestelVna : public VnaDevice
{
public:
    /// The power level that leaves the choice to the device.
    static constexpr int kAutoPower = 255;

    explicit KestelVna(LinkOptions options = {});

    SweepMethod sweepMethod() const { return sweepMethod_; }
    /// 0 to 3, or `kAutoPower`.
    void setPower(int level);
    /// Acts on the next sweep, and only with `SweepMethod::ScanMask`.
    void setUseDeviceCalibration(bool on) { useDeviceCalibration_ = on; }

    bool open(const QString& port, QString* error) override;
    void close() override { link_.close(); }
    bool isOpen() const override { return link_.isOpen(); }
    bool connectionLost() override { return link_.portVanished(); }
    const VnaInfo& info() const override { return info_; }

    void pause() override;
    void resume() override;
    /// A garbled reply gives fewer points than asked for; a missing one gives none and an error.
    Sweep sweep(double startHz, double stopHz, int points, QString* error) override;

    bool supportsAveraging() const override { return false; }
    void setAveraging(int /*n*/) override {}
    QList<int> supportedIfBandwidths() const override;
    int ifBandwidth() const override { return currentIfBandwidthHz_; }
    /// Takes the nearest bandwidth that the device offers.
    void setIfBandwidth(int hz) override;

    double batteryVoltage() override;
    bool screenshot(Screenshot* out, QString* error) override;
    bool setClock(qint64 secsSinceEpoch, QString* error) override;

private:
    /// Sends a command line and returns the lines of its reply, or nothing when the prompt did not come.
    std::optional<QStringList> command(const QString& text, int timeoutMs, QString* error = nullptr);
    QStringList query(const QString& text, int timeoutMs);
    std::optional<KestelSweepData> scanWithMask(const QString& range, QString* error);
    std::optional<KestelSweepData> measureAndDump(const QString& range, QString* error);
    void skipToPrompt();

    SerialLink link_;
    VnaInfo info_;
    bool largeModel_ = false;
    SweepMethod sweepMethod_ = SweepMethod::Sweep;
    bool useDeviceCalibration_ = false;
    int ifBaseHz_ = 0;
    int currentIfBandwidthHz_ = 0;
};
