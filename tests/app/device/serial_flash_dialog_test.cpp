/*
 * Flashes emulated devices through the serial firmware window and compares the image they end up
 * with to the file. One window serves two modes, a MorvaVNA in its bootloader and a SabrelVNA, and
 * a test picks the mode by the port it connects. From there a flash follows one order: load a
 * file, press the flash button, wait for outcome(), then look at the log, the progress and the
 * emulator.
 */
#include "app/device/serial_flash_dialog.h"
#include "core/device/device_factory.h"
#include "core/device/device_service.h"
#include "core/device/vna_device.h"
#include "tests/app/device/flash_window.h"
#include "tests/support/morva_emulator.h"
#include "tests/support/printers.h"
#include "tests/support/pty_host.h"
#include "tests/support/sabrel_emulator.h"
#include "tests/support/sabrel_hosts.h"
#include "tests/support/wait.h"

#include <QtTest/qtestkeyboard.h>

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;

constexpr int kMiB = 1024 * 1024;
const QString kBrowse = "Choose firmware file...";
const QString kFlash = "Flash firmware";
const QString kFlashed = "Firmware flashed. The device is restarting...";

/// The window on the real service, with a SabrelVNA and a MorvaVNA bootloader to connect to.
class SerialFlash : public testing::Test
{
protected:
    // Both kinds of port end at the fixture's own emulators. The SabrelVNA gets a new transport
    // for each connection, but on the same `sabrel`, whose state therefore outlives a
    // reconnection.
    std::unique_ptr<VnaDevice> open(const QString& port, QString* error)
    {
        return openDevice(port, error, {PtyHost::linkOptions(), [this] {
                                            return std::make_unique<EmulatedSabrelTransport>(sabrel);
                                        }});
    }

    /// Connects, and fits the window to the device as opening it does.
    void connectTo(const QString& port)
    {
        // The window learns of a device by setDevice(), so opening the port alone would leave it
        // fitted to the previous one.
        QString error;
        EXPECT_TRUE(service.openPort(port, &error)) << error.toStdString();
        window.dialog.setDevice(service.info());
    }
    void connectSabrel() { connectTo("SabrelVNA"); }
    void connectBootloader() { connectTo(bootloaderPort.portName()); }

    void load(const QString& name, const QByteArray& image)
    {
        window.choose(kBrowse, window.folder.write(name, image));
    }

    // The answer is scripted before the press because a SabrelVNA flash asks first. The MorvaVNA
    // tests press the button without one.
    void beginFlash()
    {
        window.prompts.confirmations = {true};
        window.press(kFlash);
    }
    // The file button tells this better than the flash button, which is also disabled while no
    // image is loaded.
    bool isBusy() const { return !window.offers(kBrowse); }

    /// Waits for the flash to end and returns the status line.
    QString outcome() const
    {
        EXPECT_TRUE(waitUntil([this] { return !isBusy(); }));
        return window.status();
    }

    void expectSteadyProgress() const
    {
        EXPECT_TRUE(std::ranges::is_sorted(window.percents));
        EXPECT_GT(window.percents.size(), 50);
        EXPECT_EQ(window.percent(), 100);
    }

    const QByteArray smallVnafw = SabrelEmulator::firmwareFile(20'000, 5'000);
    // The order of these members matters: the emulators are built on the rig, the service opens
    // the emulators and the window uses the service, so each is destroyed before what it stands
    // on.
    MeasurementRig rig;
    SabrelEmulator sabrel{rig};
    MorvaEmulator bootloader{rig, MorvaModel::bootloader()};
    PtyHost bootloaderPort{bootloader};
    DeviceService service{{.openDevice = [this](const QString& port, QString* error) { return open(port, error); }}};
    FlashWindow<SerialFlashDialog> window{service};
};

TEST_F(SerialFlash, AMorvaImageArrivesIntactEvenIfTheWindowIsClosed)
{
    const QByteArray image = firmwareBytes(64 * 1024);
    connectBootloader();
    load("<b>morva {1}.bin", image);
    window.press(kFlash);
    EXPECT_FALSE(window.offers(kFlash));
    // A MorvaVNA flash does not hold the window: it goes on behind it, and outcome() still polls
    // the hidden buttons.
    window.press("Close");
    EXPECT_FALSE(window.dialog.isVisible());

    EXPECT_EQ(outcome(), kFlashed);
    EXPECT_TRUE(waitUntil([this] { return bootloader.restarted(); }));
    EXPECT_TRUE(bootloader.flash() == image);
    expectSteadyProgress();
    EXPECT_THAT(window.log(),
                ElementsAre("<b>morva {1}.bin (65536 bytes)", "Flashing <b>morva {1}.bin (65536 bytes)...", kFlashed));
    EXPECT_TRUE(window.offers(kFlash));
}

TEST_F(SerialFlash, AFullSabrelImageArrivesIntactAndTheWindowStaysOpenMeanwhile)
{
    QByteArray image = SabrelEmulator::firmwareFile(512'000, 131'072);
    // Fills the file to exactly 1 MiB, the largest size that is accepted.
    image += firmwareBytes(kMiB - image.size());
    connectSabrel();
    load("full.vnafw", image);
    beginFlash();
    EXPECT_EQ(window.prompts.shown.first().filter, "SabrelVNA firmware (*.vnafw)");
    EXPECT_EQ(window.prompts.shown.last().title, "SabrelVNA firmware update");

    // Unlike the bootloader flash, this one refuses the button, close() and Escape alike until it
    // has ended. Afterwards the same key closes the window.
    window.press("Close");
    window.dialog.close();
    QTest::sendKeyEvent(QTest::Press, &window.dialog, Qt::Key_Escape, QString(), Qt::NoModifier);
    EXPECT_TRUE(window.dialog.isVisible());

    EXPECT_EQ(outcome(), kFlashed);
    EXPECT_TRUE(sabrel.installedFirmware() == image);
    expectSteadyProgress();
    QTest::sendKeyEvent(QTest::Press, &window.dialog, Qt::Key_Escape, QString(), Qt::NoModifier);
    EXPECT_FALSE(window.dialog.isVisible());
}

TEST_F(SerialFlash, ARejectedChunkShowsTheFailureAndCanBeRetried)
{
    const QByteArray image = firmwareBytes(25'200);
    // The chunk that starts at offset 12600 begins with byte 12601 and gets the wrong answer: 'x'
    // is 0x78, and 12600 of 25200 bytes leave the bar at 50 percent.
    bootloader.setFaults({.wrongReplyFromByte = 12'601, .wrongReply = "x"});
    connectBootloader();
    load("a.bin", image);
    window.press(kFlash);
    EXPECT_EQ(outcome(), "Flash failed: The bootloader rejected the chunk at offset 12600 (got 0x78).");
    EXPECT_EQ(window.log().last(), window.status());
    EXPECT_EQ(window.percent(), 50);
    EXPECT_FALSE(bootloader.restarted());

    // The retry needs neither a new connection nor a new choice of file, and the whole flash must
    // match afterwards.
    bootloader.setFaults({});
    window.press(kFlash);
    EXPECT_EQ(outcome(), kFlashed);
    EXPECT_TRUE(bootloader.flash() == image);
}

TEST_F(SerialFlash, ARejectedPageShowsTheFailureAndInstallsNothing)
{
    connectSabrel();
    sabrel.setFaults({.rejected = {SabrelEmulator::Page}});
    load("a.vnafw", smallVnafw);
    beginFlash();
    EXPECT_THAT(outcome().toStdString(), testing::StartsWith("Flash failed: "));
    EXPECT_LT(window.percent(), 100);
    EXPECT_TRUE(sabrel.installedFirmware().isEmpty());
    EXPECT_TRUE(window.dialog.close());
}

TEST_F(SerialFlash, ABadSabrelFileDropsTheLoadedOne)
{
    const std::pair<QByteArray, const char*> cases[] = {
        {smallVnafw.leftJustified(2 * kMiB), "The SabrelVNA firmware file exceeds the 1 MiB firmware area."},
        {SabrelEmulator::firmwareFile(100, 100, "VHP1"),
         "The firmware header does not match this SabrelVNA hardware (expected VNA!)."},
    };
    connectSabrel();
    for (const auto& [image, complaint] : cases) {
        // A good image is loaded in each round, so that the refused file has something to drop.
        load("good.vnafw", smallVnafw);
        EXPECT_TRUE(window.offers(kFlash));
        load("bad.vnafw", image);
        EXPECT_EQ(window.log().last(), complaint);
        EXPECT_FALSE(window.offers(kFlash));
        EXPECT_EQ(window.path(), "");
    }
}

TEST_F(SerialFlash, ASabrelOnAnotherProtocolTakesAnyHeaderMagic)
{
    const QByteArray image = SabrelEmulator::firmwareFile(100, 100, "VHP1");
    // The test above sees the same magic refused; with protocol 12 it is accepted. The model is
    // set before connecting, as the window is fitted to the device at that moment.
    sabrel.setModel({.protocol = 12});
    connectSabrel();
    load("a.vnafw", image);
    beginFlash();
    EXPECT_EQ(outcome(), kFlashed);
    EXPECT_EQ(sabrel.installedFirmware(), image);
}

TEST_F(SerialFlash, AFileThatCannotBeReadWholeLeavesTheLoadedOne)
{
    connectBootloader();
    load("empty.bin", {});
    EXPECT_FALSE(window.offers(kFlash));
    load("a.bin", "abcd");
    // An empty path stands for a cancelled question and leaves no line in the log. /proc/self/mem
    // opens but fails when read, and /dev/zero has no end, so the reading has to stop at a limit.
    for (const char* path : {"", "/nowhere.bin", "/proc/self/mem", "/dev/zero"})
        window.choose(kBrowse, path);

    EXPECT_THAT(window.log(), ElementsAre("empty.bin (0 bytes)", "a.bin (4 bytes)",
                                          "Cannot open /nowhere.bin: No such file or directory",
                                          "Cannot open /proc/self/mem: Input/output error",
                                          "Cannot open /dev/zero: the file is too large"));
    EXPECT_EQ(window.path(), window.folder.path("a.bin"));
    window.press(kFlash);
    EXPECT_EQ(outcome(), kFlashed);
    EXPECT_EQ(bootloader.flash(), "abcd");
}

TEST_F(SerialFlash, OnlyAChangeOfModeDropsTheImage)
{
    connectSabrel();
    load("a.vnafw", smallVnafw);
    connectSabrel();
    EXPECT_TRUE(window.offers(kFlash));

    connectBootloader();
    EXPECT_EQ(window.dialog.windowTitle(), "Firmware update (bootloader)");
    EXPECT_FALSE(window.offers(kFlash));
    EXPECT_EQ(window.path(), "");
}

TEST_F(SerialFlash, FlashesOnlyTheKindOfDeviceThatTheImageWasLoadedFor)
{
    // Tells whether a press started a flash. The state is read at once, so a refusal has to come
    // within the click itself.
    const auto starts = [this] {
        beginFlash();
        return isBusy();
    };
    window.dialog.setDevice(service.info());
    load("a.bin", "abcd");
    EXPECT_FALSE(starts()) << "nothing is connected";

    MorvaEmulator running(rig);
    const PtyHost runningPort(running);
    connectTo(runningPort.portName());
    EXPECT_FALSE(starts()) << "the MorvaVNA is not in its bootloader";

    ASSERT_TRUE(service.openPort("SabrelVNA"));
    EXPECT_FALSE(starts()) << "the window has not been told of the SabrelVNA";

    connectSabrel();
    load("a.vnafw", smallVnafw);
    window.prompts.confirmations = {false};
    window.press(kFlash);
    EXPECT_FALSE(isBusy()) << "the user declined";

    // Runs while the question is open. The user says yes, but to a device that is gone by then, so
    // the kind of device has to be checked after the answer too.
    window.prompts.whileOpen = [this] { EXPECT_TRUE(service.openPort(bootloaderPort.portName())); };
    EXPECT_FALSE(starts()) << "a bootloader took the SabrelVNA's place during the question";
}

} // namespace
