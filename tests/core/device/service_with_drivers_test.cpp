// The service, the probe and the real drivers together, against emulated devices.

#include "tests/core/device/service_recorder.h"
#include "tests/support/complex_matchers.h"
#include "tests/support/emulated_devices.h"
#include "tests/support/firmware_files.h"
#include "tests/support/kestel_emulator.h"
#include "tests/support/log_capture.h"
#include "tests/support/morva_emulator.h"
#include "tests/support/printers.h"
#include "tests/support/sabrel_emulator.h"
#include "tests/support/sabrel_hosts.h"

#include <QThread>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// 101 points from 1 to 101 MHz, one per MHz.
const SweepRequest kRequest{1e6, 101e6, 101};

/// Answers with whatever the test's function makes of the bytes.
class Responder : public Emulator
{
public:
    explicit Responder(std::function<QByteArray(const QByteArray&)> respond)
        : respond_(std::move(respond))
    {
    }

private:
    QByteArray receive(const QByteArray& bytes) override { return respond_(bytes); }

    std::function<QByteArray(const QByteArray&)> respond_;
};

// Holds the emulated devices, the service and the recorder. The service is declared after what it
// uses and so is destroyed first, while the devices, the host and the recorder still exist.
class ServiceWithDrivers : public testing::Test
{
protected:
    ServiceWithDrivers()
    {
        rig.setErrorBox(typicalErrors);
        events.watch(service);
    }

    // The host keeps referring to the device, so the device is stored before the host is made.
    // Call it once per test: a second device would replace the first while the old host still
    // refers to it.
    template <typename Device, typename... Model>
    Device& plugIn(const Model&... model)
    {
        auto device = std::make_unique<Device>(rig, model...);
        Device& plugged = *device;
        serialDevice = std::move(device);
        host.emplace(plugged);
        EXPECT_TRUE(service.openPort(host->portName()));
        return plugged;
    }

    /// How far S11 strays from the true network, or else from the rig's raw reading.
    double reflectionError(const SweepRequest& request, bool calibrated)
    {
        const Sweep points = service.sweep(request, &error);
        // Needed besides the error returned: an empty sweep would give 0.0 and look perfect.
        EXPECT_EQ(points.size(), request.points) << error.toStdString();
        double largest = 0.0;
        for (const SweepPoint& point : points) {
            // Compared at the frequency that the point itself reports, so a point measured
            // elsewhere than it claims stands out.
            const SweepPoint expected = calibrated ? rig.truth(point.freq) : rig.measure(point.freq);
            largest = std::max(largest, std::abs(point.s11 - expected.s11));
        }
        return largest;
    }

    // The rig's error box sets the raw reading apart from the truth, so one limit tells both
    // states apart. The last sweep shows that a bypass holds for its own request and does not
    // switch the calibration off. It stays on afterwards.
    void expectSwitchableCalibration()
    {
        SweepRequest capture = kRequest;
        capture.bypassDeviceCalibration = true;
        EXPECT_TRUE(service.deviceCalibrationAvailable());
        EXPECT_LT(reflectionError(kRequest, false), 1e-4);
        service.setUseDeviceCalibration(true);
        EXPECT_LT(reflectionError(kRequest, true), 1e-4);
        EXPECT_LT(reflectionError(capture, false), 1e-4);
        EXPECT_LT(reflectionError(kRequest, true), 1e-4);
    }

    DeviceAccess access()
    {
        // The lambda reaches for sabrel when a transport is wanted, and hands out a new one per
        // call to the same emulated device.
        return {PtyHost::linkOptions(100.0), [this] { return std::make_unique<EmulatedSabrelTransport>(sabrel); }};
    }

    LogCapture log;
    MeasurementRig rig;
    SabrelEmulator sabrel{rig};
    std::unique_ptr<Emulator> serialDevice;
    std::optional<PtyHost> host;
    ServiceRecorder events;
    DeviceService service{emulatedDevices(access())};
    QString error;
};

} // namespace

TEST(DeviceProbe, DoesNotTakeAnyOtherDeviceForAnAnalyser)
{
    // Silence, a stray character, a foreign board with the same prompt, and the right name without
    // the prompt that must follow it.
    for (const QByteArray reply : {"", "3", "Some other board\r\nch> ", "KestelVNA without a prompt"}) {
        Responder device([reply](const QByteArray&) { return reply; });
        const PtyHost host(device);
        QString error;
        EXPECT_EQ(openDevice(host.portName(), &error, {PtyHost::linkOptions(0.05), {}}), nullptr);
        EXPECT_EQ(error, "Unrecognised device on " + host.portName() + '.');
        // The probe asks its whole set of questions whatever comes back. The host reads on its own
        // time, hence the wait.
        EXPECT_TRUE(waitUntil([&] { return device.received() == QByteArray(8, '\0') + "\rinfo\r"; }));
    }
}

TEST(DeviceProbe, IsNotMisledByALatePromptOfItsFirstQuestion)
{
    bool late = true;
    Responder device([&late](const QByteArray& bytes) -> QByteArray {
        // The prompt owed to the first carriage return comes in front of the info reply: "ch>
        // info...". A probe that stops at the first prompt would read an empty answer and miss the
        // name. The exchange makes this happen once.
        if (bytes.contains("info"))
            return QByteArray(std::exchange(late, false) ? "ch> " : "") + "info\r\nkestelvna\r\nch> ";
        return bytes.contains('\r') ? (late ? "\r\n" : "ch> ") : "";
    });
    const PtyHost host(device);
    const auto vna = openDevice(host.portName(), nullptr, {PtyHost::linkOptions(), {}});
    ASSERT_TRUE(vna);
    EXPECT_EQ(vna->kind(), DeviceKind::Kestel);
}

TEST_F(ServiceWithDrivers, FindsASabrelVnaByItsPortText)
{
    // The ports of a request are tried in turn, so the missing device is passed over. The prefix
    // may be in either case, and the signal repeats the text as it was asked for.
    service.requestOpen({"usb:other", "USB:SV0042"});
    service.requestOpen({"sabrelvna"});
    EXPECT_THAT(events.take(2), ElementsAre("opened USB:SV0042", "opened sabrelvna"));
    EXPECT_TRUE(service.isSabrel() && service.isFullTwoPort());
    EXPECT_FALSE(service.deviceCalibrationAvailable());
    EXPECT_EQ(service.protocolCheck(), (ProtocolCheck{0, 14, false}));

    // Above the device's maximum, so the power ends at -1.5 dBm.
    service.setSabrelPower(5.0);
    EXPECT_DOUBLE_EQ(service.sabrelPowerDbm(), -1.5);
}

TEST_F(ServiceWithDrivers, DrivesAKestelVna)
{
    const KestelEmulator& kestel = plugIn<KestelEmulator>();
    EXPECT_EQ(service.deviceKind(), DeviceKind::Kestel);
    EXPECT_TRUE(kestel.state().paused);
    expectSwitchableCalibration();

    service.setKestelPower(2);
    // 110 Hz is not on offer; the driver settles on 100 Hz.
    service.setIfBandwidth(110);
    EXPECT_EQ(kestel.state().power, 2);
    EXPECT_EQ(service.ifBandwidth(), 100);
    service.requestScreenshot();
    EXPECT_THAT(events.take(), ElementsAre("screen 320x240"));

    // Closing must set the device running again even if it was paused by request.
    service.pause();
    service.close();
    EXPECT_FALSE(kestel.state().paused);
}

TEST_F(ServiceWithDrivers, AGarbledKestelReplyFailsTheSweepButKeepsTheDevice)
{
    KestelModel model;
    model.version = "0.4.0";
    plugIn<KestelEmulator>(model).tamperWith("data 1", [](QStringList& lines) { lines[60] = "0.5"; });
    EXPECT_FALSE(service.deviceCalibrationAvailable());
    service.requestSweep(kRequest);
    EXPECT_THAT(events.take(), ElementsAre("sweep 1: 0 points Sweep returned 60 of 101 points."));
    EXPECT_TRUE(service.isConnected());
}

TEST_F(ServiceWithDrivers, APulledCableIsALostDevice)
{
    plugIn<KestelEmulator>();
    host->unplug();
    // A simple query is enough to notice the loss. It returns zero and the service reports the
    // device as lost.
    EXPECT_EQ(service.batteryVoltage(), 0.0);
    EXPECT_THAT(events.take(), ElementsAre("lost " + host->portName() + ": cable unplugged?"));
}

TEST_F(ServiceWithDrivers, ShutdownDoesNotWaitForAHungDevice)
{
    KestelEmulator& kestel = plugIn<KestelEmulator>();
    kestel.hangAt("scan");
    service.requestSweep(kRequest);
    // The shutdown must begin while the driver is truly waiting for the scan, so the command has
    // to arrive first.
    ASSERT_TRUE(waitUntil([&] { return kestel.commands().last().startsWith("scan"); }));

    service.shutdown();
    EXPECT_THAT(log.lines(LogLevel::Warning), IsEmpty());
    // Even a device that hangs is sent its resume, so it does not stay paused.
    EXPECT_TRUE(waitUntil([&] { return kestel.commands().last() == "resume"; }));
}

TEST_F(ServiceWithDrivers, DrivesAMorvaVna)
{
    const MorvaEmulator& morva = plugIn<MorvaEmulator>();
    EXPECT_TRUE(service.isMorva());
    expectSwitchableCalibration();
    EXPECT_GT(service.linkStats().records, 0);

    // A range that the driver refuses is the user's mistake, not the device's end.
    service.requestSweep({1e6, 1e6 + 10, 101});
    EXPECT_TRUE(events.take().value(0).startsWith("sweep 1: 0 points "));
    EXPECT_TRUE(service.isConnected());

    service.shutdown();
    EXPECT_TRUE(waitUntil([&] { return morva.received().endsWith(QByteArray::fromHex("202602")); }));
}

TEST_F(ServiceWithDrivers, WholeHertzStepsDoNotMakeLogarithmicSegmentsOverlap)
{
    plugIn<MorvaEmulator>();
    // Neighbouring points lie about 170 Hz apart at 1 MHz and 5.1 kHz apart at 30 MHz. Rounding a
    // step to whole hertz adds up along a segment and could carry its end past the start of the
    // next.
    EXPECT_LT(reflectionError({1e6, 30e6, 20'001, SweepMode::Logarithmic}, false), 1e-4);
}

TEST_F(ServiceWithDrivers, ALogarithmicSweepMayEndAtTheDevicesLimit)
{
    ASSERT_TRUE(service.openPort("SabrelVNA"));
    // The driver refuses a stop even 1 Hz above 6 GHz, so a last frequency that rounding pushed
    // over the end would fail the whole sweep.
    service.requestSweep({2.9e6, 6e9, 501, SweepMode::Logarithmic});
    EXPECT_THAT(events.take(), ElementsAre("sweep 1: 501 points"));
}

TEST_F(ServiceWithDrivers, ASabrelVnaWithAnotherProtocolIsUpdatedAndRestarts)
{
    SabrelModel model;
    model.protocol = 12;
    // Set before the port opens, because the protocol is read then.
    sabrel.setModel(model);
    ASSERT_TRUE(service.openPort("SabrelVNA"));
    EXPECT_EQ(service.protocolCheck(), (ProtocolCheck{12, 14, true}));
    EXPECT_TRUE(service.isInFirmwareUpdateMode());

    // Eleven bytes, fewer than the header. The refusal leaves the device open for the next
    // attempt.
    service.requestFlash("no firmware");
    EXPECT_THAT(events.take(),
                ElementsAre("not flashed The SabrelVNA firmware file is shorter than its 24-byte header."));

    const QByteArray file = SabrelEmulator::firmwareFile(4096, 2048);
    service.requestFlash(file);
    // The port was opened by the general name, but the restart is announced with the serial
    // number, so the same device can be found again.
    EXPECT_THAT(events.take(2), ElementsAre("flashed", "restarting usb:SV0042"));
    EXPECT_EQ(events.progress().last(), 100);
    EXPECT_EQ(sabrel.installedFirmware(), file);
    EXPECT_FALSE(service.isConnected());
}

TEST_F(ServiceWithDrivers, AFlashOutlastsASecondRequestACloseAndTheShutdown)
{
    const MorvaEmulator& morva = plugIn<MorvaEmulator>(MorvaModel::bootloader());
    // Holds the flash at its first progress report until the shutdown has begun.
    QObject::connect(&service, &DeviceService::flashProgress, [this] {
        while (service.requestSweep(kRequest) != 0)
            QThread::msleep(1);
    });

    const QByteArray image = firmwareBytes(8192);
    service.requestFlash(image);
    // Refused while the first flash is still running, without disturbing it.
    service.requestFlash(image);
    EXPECT_THAT(events.take(), ElementsAre("not flashed A firmware update is already running."));
    ASSERT_TRUE(waitUntil([&] { return !events.progress().isEmpty(); }));

    service.requestClose();
    service.shutdown();
    // One event in all: neither the close nor the sweeps asked for during the hold leave a trace.
    EXPECT_THAT(events.take(), ElementsAre("flashed"));
    EXPECT_EQ(morva.flash(), image);
    EXPECT_TRUE(waitUntil([&] { return morva.restarted(); }));
}
