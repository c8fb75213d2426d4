/*
 * Runs the application's window against simulated hardware and follows a connection from the list
 * of ports through opening, sweeping, loss and return. Workbench supplies devices that can be
 * plugged and unplugged, and WindowRig clicks the window's controls and reads its status line and
 * log. Opening a device is asynchronous: the tests start it, then wait for a state or a sweep
 * before they check the outcome. Several tests deliberately act in between, while an open is still
 * outstanding.
 */
#include "app/device/connection.h"
#include "app/device/firmware_dialog.h"
#include "app/device/serial_flash_dialog.h"
#include "app/sweep/stimulus.h"
#include "app/sweep/sweep_control.h"
#include "core/device/vna_device.h"
#include "tests/support/printers.h"
#include "tests/support/workbench.h"

#include <QMainWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>

#include <gmock/gmock.h>

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;

// Takes a copy of the text, since the matcher may outlive the argument. It suits messages whose
// ending varies, such as the reason for a loss.
auto beginsWith(const QString& text)
{
    return testing::Truly([text](const QString& line) { return line.startsWith(text); });
}

// The order of the members matters: the rig is built from the bench's hardware and destroyed
// before it, and the references point into the rig.
struct ConnectionTest : testing::Test
{
    bool showsFlashWindow() const { return rig.window().findChild<SerialFlashDialog*>() != nullptr; }

    Workbench bench;
    WindowRig rig{bench.hardware()};
    Connection& connection = rig.get<Connection>();
    SweepControl& sweeps = rig.get<SweepControl>();
    QPushButton& connectButton = rig.get<QPushButton>("connectButton");
};

TEST_F(ConnectionTest, ThePollListsAPortAndTheButtonConnectsAndDisconnectsIt)
{
    auto& portCombo = rig.get<QComboBox>("portCombo");
    // The list holds a placeholder while it is empty, so connecting must recognise it, explain
    // itself and release the button again.
    EXPECT_EQ(portCombo.currentText(), "(no ports)");
    rig.click(connectButton);
    EXPECT_EQ(rig.status(), "No serial port found - plug the VNA in and try again");
    EXPECT_FALSE(connectButton.isChecked());

    bench.plug(Workbench::kKestelPort);
    bench.plug(Workbench::kMorvaPort);
    // Nothing asks for a refresh here; the ports have to turn up through the window's own polling.
    ASSERT_TRUE(waitUntil([&] { return portCombo.count() == 2; }));
    rig.choose(portCombo, "ttyACM1  (VNA)");
    rig.awaitSweep([&] {
        rig.click(connectButton);
        // Checked inside the callback, right after the click, because the button changes at once
        // while the device is still being opened. The first sweep then starts without a further
        // click.
        EXPECT_EQ(connectButton.text(), "Connecting…");
        EXPECT_FALSE(connectButton.isEnabled());
    });
    EXPECT_TRUE(rig.get<DeviceService>().isMorva());
    EXPECT_TRUE(rig.status().endsWith("  ·  fw 2.7")) << rig.status().toStdString();
    EXPECT_EQ(sweeps.lastSweep().size(), 201);

    rig.click("Device", "Disconnect");
    EXPECT_EQ(rig.status(), "Disconnected");
    EXPECT_EQ(connectButton.text(), "Connect");
    EXPECT_FALSE(rig.get<DeviceService>().isConnected());
}

TEST_F(ConnectionTest, ACancelledOpenIsClosedAgainAndDoesNotStandInForTheNext)
{
    bench.plug(Workbench::kKestelPort);
    bench.plug(Workbench::kSabrelPort);
    QSignalSpy adopted(&connection, &Connection::deviceOpened);
    // Counts the answers of the device service, while the spy counts the devices the connection
    // really took over. A cancelled open gives an answer but no takeover.
    int answers = 0;
    QObject::connect(&rig.get<DeviceService>(), &DeviceService::opened, &connection, [&] { ++answers; });

    connection.toggleConnect();
    // The second call comes while the port is still being opened and therefore cancels. The open
    // can't be stopped halfway, so its answer still arrives and the device has to be closed then.
    connection.toggleConnect();
    ASSERT_TRUE(waitUntil([&] { return answers == 1; }));
    EXPECT_FALSE(rig.get<DeviceService>().isConnected());
    EXPECT_EQ(rig.status(), "Disconnected");

    connection.toggleConnect();
    connection.toggleConnect();
    // Now another port is chosen before the answer to the cancelled open is in. That late answer
    // must not be taken for the new device: there is one takeover in all, and the two-port sweep
    // comes from the second port.
    connection.selectPort(Workbench::kSabrelPort);
    rig.connectDevice();
    EXPECT_EQ(adopted.size(), 1);
    EXPECT_TRUE(sweeps.lastSweepTwoPort());
}

TEST(ConnectionFailure, ShowsWhyAndLeavesTheButtonReady)
{
    Hardware hardware = noHardware();
    // The port is listed but nothing stands behind it, so the attempt gets as far as opening and
    // fails there.
    hardware.ports.list = [] { return QList<PortEntry>{{"ttyS9", "ttyS9"}}; };
    const WindowRig rig(hardware);
    rig.click("Device", "Connect");
    ASSERT_TRUE(waitUntil([&] { return !rig.get<Connection>().connecting(); }));
    EXPECT_EQ(rig.status(), "Error: No such port");
    EXPECT_THAT(rig.log(LogLevel::Error), Contains("Connect failed: No such port"));
    EXPECT_TRUE(rig.get<QPushButton>("connectButton").isEnabled());
}

TEST(ConnectionFailure, OnlyABootloaderToConnectToOpensTheDfuWindow)
{
    Hardware hardware = noHardware();
    // No serial port exists, just a device in DFU mode. Connecting then leads to the firmware
    // window instead of the message about a missing port.
    hardware.dfu.list = [] { return QList<DfuDevice>{{"usb1-1", "libusb", "BOOTLOADER"}}; };
    const WindowRig rig(hardware);
    rig.click("Device", "Connect");
    EXPECT_TRUE(rig.get<FirmwareDialog>().isVisible());
}

// Joins the fixture with a port name as the parameter, so the same loss and return is run for each
// family of devices.
struct ConnectionLoss : ConnectionTest, testing::WithParamInterface<const char*>
{
};

TEST_P(ConnectionLoss, ContinuousSweepingResumesOverTheSameRangeWhenTheCableReturns)
{
    const QString port = GetParam();
    bench.connect(rig, port);
    rig.setStimulus(1240, 1300, 51);
    // Kept for the comparison after the return, since reconnecting must not put another range in
    // its place.
    const SweepRequest before = rig.get<Stimulus>().buildSweepRequest();
    rig.awaitSweep([&] { rig.clickInHeader("Run"); });

    bench.unplug(port);
    ASSERT_TRUE(waitUntil([&] { return !connection.connected(); }));
    // The loss ends continuous sweeping, yet the wish to sweep has to be remembered for the
    // return.
    EXPECT_FALSE(sweeps.continuous());
    EXPECT_THAT(rig.status(), beginsWith("Device disconnected ("));
    EXPECT_THAT(rig.log(LogLevel::Info), Contains(QString("Waiting for %1 to come back…").arg(port)));

    // Plugging the port back in is all that happens here; connecting and sweeping must follow
    // without a click.
    rig.awaitSweep([&] { bench.plug(port); });
    EXPECT_TRUE(sweeps.continuous());
    EXPECT_THAT(rig.log(LogLevel::Info), Contains(beginsWith("Reconnected to ")));
    EXPECT_EQ(rig.get<Stimulus>().buildSweepRequest(), before);
    EXPECT_EQ(sweeps.lastSweep().first().freq, 1240e6);
}

INSTANTIATE_TEST_SUITE_P(Families, ConnectionLoss,
                         testing::Values(Workbench::kKestelPort, Workbench::kMorvaPort, Workbench::kSabrelPort));

TEST_F(ConnectionTest, ALostSimulatorIsReportedLateIfAskedAndNeverWaitedFor)
{
    qputenv("QUARLYN_SIM_DROP_AFTER", "1");
    qputenv("QUARLYN_UI_LOST_DELAY_MS", "1");
    // The environment belongs to the whole process, so the guard clears both variables even when
    // an ASSERT leaves the test early.
    const auto restore = qScopeGuard([] {
        qunsetenv("QUARLYN_SIM_DROP_AFTER");
        qunsetenv("QUARLYN_UI_LOST_DELAY_MS");
    });
    bool connectedAtReport = false;
    // Records the state at the moment the loss is signalled. With the delay set, the connection
    // must still count as connected then and only report the loss afterwards.
    QObject::connect(&rig.get<DeviceService>(), &DeviceService::deviceLost, &connection,
                     [&] { connectedAtReport = connection.connected(); });
    sweeps.armContinuous();
    rig.clickInHeader("Simulator");
    ASSERT_TRUE(waitUntil([&] { return rig.status().startsWith("Device disconnected ("); }));
    EXPECT_TRUE(connectedAtReport);
    // A simulator has no port that could come back, so no waiting is announced.
    EXPECT_THAT(rig.log(LogLevel::Info), Not(Contains(beginsWith("Waiting for"))));
}

TEST_F(ConnectionTest, AnotherProtocolIsNotSweptAndOnlyAnOlderOneOffersTheUpdate)
{
    bench.plug(Workbench::kSabrelPort);
    // Toggles, so it has to start from a disconnected state. The ASSERT inside leaves just this
    // lambda, not the test.
    const auto connectWith = [&](int protocol) {
        bench.sabrel.setModel({.protocol = protocol});
        connection.toggleConnect();
        ASSERT_TRUE(waitUntil([&] { return connection.connected(); }));
        EXPECT_FALSE(sweeps.sweepInFlight());
    };
    // Newer than the supported 14: updating the firmware would not help, so the message points to
    // the application and no flash window opens.
    connectWith(15);
    EXPECT_EQ(rig.status(),
              "The SabrelVNA firmware speaks protocol 15, but this build only understands 14. Update Quarlyn.");
    EXPECT_FALSE(showsFlashWindow());

    // Disconnects first, as the next call would otherwise close the connection instead of opening
    // one.
    connection.toggleConnect();
    connectWith(13);
    EXPECT_EQ(rig.status(),
              "The SabrelVNA firmware speaks protocol 13, but this build needs 14. Update the SabrelVNA firmware.");
    // An older protocol can be cured by flashing, so the window is offered, and as a modal one.
    EXPECT_TRUE(rig.get<SerialFlashDialog>().isModal());
}

TEST(ConnectionToABootloader, OpensTheFlashWindowAndSweepsNothing)
{
    // The device is in its bootloader from the start, so it connects like any other but can't
    // measure.
    Workbench bench(MorvaModel::bootloader());
    bench.plug(Workbench::kMorvaPort);
    const WindowRig rig(bench.hardware());
    rig.clickInHeader("Connect");
    ASSERT_TRUE(waitUntil([&] { return rig.get<Connection>().connected(); }));
    EXPECT_THAT(rig.log(LogLevel::Warning),
                ElementsAre("This device is in bootloader mode - use the firmware update window."));
    EXPECT_TRUE(rig.get<SerialFlashDialog>().isVisible());
    // Unlike after an outdated protocol, the window does not block the rest of the application.
    EXPECT_FALSE(rig.get<SerialFlashDialog>().isModal());
    EXPECT_THAT(rig.get<SweepControl>().lastSweep(), IsEmpty());
}

TEST_F(ConnectionTest, NoDeviceIsFollowedWhileAnOpenIsOutstanding)
{
    QSignalSpy followed(&connection, &Connection::deviceChanged);
    // Starts an open whose answer is still to come, and the last of these three calls cancels it.
    // Neither the poll nor the cancel may announce a change of device yet.
    connection.openSimulator(SimDut::Filter, true);
    connection.refreshPorts();
    connection.toggleConnect();
    EXPECT_EQ(followed.size(), 0);
    // The single announcement comes once the open has been answered, and by then the device is
    // closed again.
    EXPECT_TRUE(waitUntil([&] { return followed.size() == 1; }));
    EXPECT_FALSE(rig.get<DeviceService>().isConnected());
}

} // namespace
