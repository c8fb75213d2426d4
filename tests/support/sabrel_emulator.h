#pragma once

#include "core/device/usb_ids.h"
#include "tests/support/emulator.h"
#include "tests/support/measurement_rig.h"
#include "tests/support/pacer.h"

#include <QSet>

#include <limits>

/// What tells one SabrelVNA from another.
struct SabrelModel
{
    UsbId usbId = {0x0483, 0x4121};
    QString serial = "SV0042";
    int protocol = 14;
    int hwId = 1;
    char hwRevision = 'B';
    quint64 minHz = 100'000;
    quint64 maxHz = 6'000'000'000;
    quint32 minIfBandwidthHz = 10;
    quint32 maxIfBandwidthHz = 50'000;
    int maxPoints = 4501;
    int minPowerCdbm = -4200;
    int maxPowerCdbm = -150;
    int ports = 2;
    int temperatureC = 41;
    bool datapointCrc = true; ///< False: data points carry a CRC of 0.
};

struct SabrelFaults
{
    QSet<int> rejected = {}; ///< The packet types that are answered with a NACK and not carried out.
    QSet<int> ignored = {};  ///< The packet types that have no effect at all.
    /// Changes the frames that answer a packet of this type.
    std::function<void(int type, QByteArray& frames)> tamperReply = {};
    /// Changes what is sent for the point with this index: a corrupt frame, several, or none.
    std::function<void(int index, QByteArray& frames)> tamperPoint = {};
    /// The device falls silent so many points after its last settings or trigger.
    qint64 pointLimit = std::numeric_limits<qint64>::max();
};

/// The packet protocol of a SabrelVNA: triggered and free-running sweeps of the rig, and the firmware update.
/// sabrel_hosts.h connects it to the driver.
class SabrelEmulator : public Emulator
{
public:
    enum Type {
        Settings = 2,
        Info = 5,
        Page = 6,
        Ack = 7,
        Erase = 8,
        Apply = 9,
        Nack = 10,
        AskInfo = 15,
        Idle = 20,
        Status = 25,
        AskStatus = 26,
        Point = 27,
        Trigger = 32,
    };

    /// The sweep as the last settings packet has left it.
    struct State
    {
        quint64 startHz = 0;
        quint64 stopHz = 0;
        quint16 points = 0;
        quint32 ifBandwidthHz = 0;
        qint16 powerCdbm = 0;
        bool triggered = false;
        bool sweeping = false;
    };

    explicit SabrelEmulator(MeasurementRig& rig, SabrelModel model = {});

    SabrelModel model() const;
    void setModel(SabrelModel model);
    void setFaults(SabrelFaults faults);
    void setPacing(double msPerPoint);
    /// Whether the next point is only waiting for its time.
    bool isBetweenPacedPoints() const;

    State state() const;
    /// The types of the packets received since the last call.
    QList<int> takeRequests();
    /// The file that the device last restarted with, after which it speaks protocol 14.
    QByteArray installedFirmware() const;

    static QByteArray frame(int type, const QByteArray& payload = {});
    static QByteArray infoPayload(const SabrelModel& model);
    static QByteArray pointPayload(int index, const SweepPoint& point);
    /// A valid .vnafw file with images of these sizes.
    static QByteArray firmwareFile(int fpgaBytes, int cpuBytes, const QByteArray& magic = "VNA!");

private:
    QByteArray receive(const QByteArray& bytes) override;
    QByteArray produce() override;
    QByteArray answer(int type, const QByteArray& payload);
    bool carryOut(int type, const QByteArray& payload);
    bool configure(const QByteArray& payload);
    bool writePage(const QByteArray& payload);
    void beginSweep();
    QByteArray nextPoint();
    QByteArray statusFrame() const;

    MeasurementRig& rig_;
    SabrelModel model_;
    SabrelFaults faults_;
    Pacer pacer_;
    State state_;
    QByteArray input_;
    QList<int> requests_;
    qint64 measured_ = 0;
    bool erased_ = false;
    QByteArray storage_;
    QByteArray installed_;
};
