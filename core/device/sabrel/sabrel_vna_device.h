#pragma once

#include "core/device/sabrel/sabrel_link.h"
#include "core/device/sabrel/sabrel_payloads.h"
#include "core/device/vna_device.h"

#include <QStringList>

#include <optional>

class SabrelCollector;

/// The driver of the SabrelVNA two-port analysers. A device with another protocol than `kProtocolVersion` opens with
/// `maxPoints` 0: it can be identified and updated, but not swept.
class SabrelVnaDevice final : public VnaDevice
{
public:
    static constexpr quint16 kProtocolVersion = 14;

    /// Talks through libusb.
    SabrelVnaDevice();
    explicit SabrelVnaDevice(std::unique_ptr<SabrelTransport> transport);

    /// The USB serial numbers of the attached devices; an empty entry stands for one whose number cannot be read.
    /// Any thread may ask, also while another one sweeps.
    static QStringList listSerialNumbers();
    static QStringList listSerialNumbers(const SabrelTransport& transport);

    /// `serial` is the USB serial number of the wanted device; an empty one takes any.
    bool open(const QString& serial, QString* error) override;
    void close() override;
    bool isOpen() const override { return link_.isOpen(); }
    bool connectionLost() override { return link_.failed(); }

    const VnaInfo& info() const override { return info_; }
    QString serialNumber() const override { return usbSerial_; }
    bool isFullTwoPort() const override { return true; }
    /// From the last status packet, or `kNoTemperatureC`.
    double temperatureC() const { return temperatureC_; }

    void pause() override;
    void resume() override;
    void setContinuous(bool on) override { continuousMode_ = on; }
    /// Leaves the device running, so that a sweep with unchanged settings need not send them again.
    void prepareSweep() override {}
    Sweep sweep(double startHz, double stopHz, int points, QString* error) override;

    bool supportsAveraging() const override { return false; }
    void setAveraging(int /*n*/) override {}
    QList<int> supportedIfBandwidths() const override;
    int ifBandwidth() const override { return ifBandwidthHz_; }
    /// Clamped to the device's limits, as is the power. Both take effect with the next sweep.
    void setIfBandwidth(int hz) override;
    double powerDbm() const { return powerDbm_; }
    void setPower(double dBm);

    double batteryVoltage() override { return 0.0; }
    bool screenshot(Screenshot* out, QString* error) override;
    bool setClock(qint64 secsSinceEpoch, QString* error) override;

    /// Checks a .vnafw file, writes it and has the device restart with it. A refused file leaves the device untouched
    /// and open; every other ending closes the link. `progress` gets fractions from 0 to 1 and may be empty.
    bool updateFirmware(const QByteArray& image, const std::function<void(double)>& progress, QString* error);

private:
    static constexpr int kDefaultIfBandwidthHz = 1000;
    static constexpr double kDefaultPowerDbm = -10.0;

    bool speaksOurProtocol() const { return deviceInfo_.protocol == kProtocolVersion; }
    bool readDeviceInfo(QString* error);
    void updateTemperature(const QByteArray& statusPayload);
    void closeLink();

    bool checkSweep(double startHz, double stopHz, QString* error) const;
    bool sendSweepSettings(const SabrelSweepSettings& settings, QString* error);
    bool startTriggered(SabrelSweepSettings* settings, std::optional<SabrelPacket>* firstPoint, QString* error);
    bool startFreeRunning(const SabrelSweepSettings& settings, std::optional<SabrelPacket>* firstPoint, QString* error);
    std::optional<SabrelPacket> startTriggeredSweep();
    std::optional<SabrelPacket> joinRunningSweep();
    bool collect(SabrelCollector& collector, const std::optional<SabrelPacket>& firstPoint, QString* error);
    void store(SabrelCollector& collector, const QByteArray& payload);
    bool abandonSweep(const QString& reason, QString* error);

    bool confirmIdentity(QString* error);
    bool writeFirmware(const QByteArray& image, const std::function<void(double)>& progress, QString* error);

    SabrelLink link_;
    const SabrelLink::CancelTest cancelTest_ = [this] { return sweepCancelled(); };
    QString usbSerial_;
    SabrelDeviceInfo deviceInfo_;
    VnaInfo info_;
    bool idle_ = true;                                ///< The device runs no sweep that the host asked for.
    std::optional<SabrelSweepSettings> lastSettings_; ///< What the device is known to be set to.
    bool continuousMode_ = false;
    bool useTriggeredSweep_ = true; ///< Off for good once the device has failed to follow two triggers.
    int ifBandwidthHz_ = kDefaultIfBandwidthHz;
    double powerDbm_ = kDefaultPowerDbm;
    double temperatureC_ = kNoTemperatureC;
};
