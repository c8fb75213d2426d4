#pragma once

#include "core/device/morva/morva_protocol.h"
#include "core/device/serial_link.h"
#include "core/device/vna_device.h"

namespace morva {
class Collector;
}

/// The driver of the analysers that speak the binary register protocol on a serial port.
class MorvaVna final : public VnaDevice
{
public:
    explicit MorvaVna(LinkOptions options = {});
    ~MorvaVna() override;

    /// Whether a driver closed this port while the device still owed it replies. The next driver on the port then
    /// waits for those before it believes any reply, its first INDICATE included.
    static bool owesReplies(const QString& port);
    /// For a port that another family's device now answers on.
    static void forgetOwedReplies(const QString& port);
    /// For a port that owes replies, when other frames that the device answers were sent to it.
    static void addOwedReplies(const QString& port, qint64 bytes);

    bool open(const QString& port, QString* error) override;
    void close() override;
    bool isOpen() const override;
    bool connectionLost() override;

    const VnaInfo& info() const override { return info_; }
    /// Asks the device; empty when it does not answer.
    QString serialNumber() const override;

    void pause() override;
    void resume() override;
    /// The device steps in whole Hz, so the last point may miss `stopHz` by up to half a Hz for each step.
    Sweep sweep(double startHz, double stopHz, int points, QString* error) override;
    /// Whether `sweep` would accept the range. Sends nothing.
    bool checkSweepRange(int points, QString* error, double startHz, double stopHz) const;

    void setAveraging(int n) override;
    /// The output power codes below and above 100 MHz.
    void setPower(int powerLf, int powerHf);
    /// 0: S11 and S21, 1: S11 only, 2: S21 only.
    void setChannels(int value);
    void setUseDeviceCalibration(bool on);

    double batteryVoltage() override;
    bool screenshot(Screenshot* out, QString* error) override;
    bool setClock(qint64 secsSinceEpoch, QString* error) override;

    /// Writes a raw image to a device that was opened in its bootloader, and restarts it. `progress` may be empty.
    bool flashFirmware(const QByteArray& image, const std::function<void(int percent)>& progress, QString* error);

private:
    void resync();
    /// Starts one of the program's requests, in which the device is waited for on a quiet line once at most.
    void beginExchange() const;
    /// Whether the line carries nothing that was asked for earlier, after dropping what it still owed.
    bool lineClean(QString* error) const;
    /// Why the line is not clean.
    QString uncleanText() const;
    bool indicate(QString* error);
    std::optional<quint32> read(morva::Opcode opcode, morva::Register reg, QString* error = nullptr) const;
    void write(morva::Opcode opcode, morva::Register reg, quint64 value, QString* error = nullptr);
    bool readIdentity(morva::Identity* identity, QString* error);

    bool program(const morva::Grid& grid, QString* error);
    bool dropOwedReplies() const;
    bool anotherDeviceAnswers(const morva::Identity& other) const;
    QList<morva::Record> readRecords(morva::RecordStream& stream, int count, int timeoutMs, QString* error = nullptr);
    QList<morva::Record> drainUntilQuiet(morva::RecordStream& stream);
    bool collect(morva::Collector& collector, int points, QString* error);
    Sweep sweepLinear(const morva::Grid& grid, QString* error);
    Sweep sweepCw(const morva::Grid& grid, QString* error);

    mutable SerialLink link_;
    VnaInfo info_;
    int averaging_ = 1;
    bool freshOpen_ = true;
    bool handedBack_ = false;
    morva::Mode deviceCalibrationMode_ = morva::Mode::Host; ///< written whenever the host takes over
    morva::Identity identity_;
    mutable morva::OwedBytes owedBytes_;
    /// A wait for owed replies gave up in the request under way.
    mutable bool waitGaveUp_ = false;
    /// The takeover's wait gave up, in the request that follows it.
    mutable bool takeoverGaveUp_ = false;
    /// Another device answers on the port in place of the one that this driver was opened for.
    mutable bool replaced_ = false;
};
