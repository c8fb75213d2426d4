/*
 * Updates firmware the way a user does, from the Device panel of the full window, so that the
 * connection, the sweep and the flash meet. The first test follows a SabrelVNA through its restart
 * and reconnection; the second takes the connection and the window away from a running MorvaVNA
 * flash.
 */
#include "app/device/connection.h"
#include "app/device/serial_flash_dialog.h"
#include "app/sweep/sweep_control.h"
#include "tests/support/firmware_files.h"
#include "tests/support/printers.h"
#include "tests/support/workbench.h"

#include <gmock/gmock.h>

TEST(UpdateThroughTheWindow, ASabrelReconnectsAfterItsRestartAndSweepsOnce)
{
    Workbench bench;
    WindowRig rig(bench.hardware());
    bench.connect(rig, Workbench::kSabrelPort);
    rig.awaitSweep([&] { rig.clickInHeader("Run"); });
    rig.click("Device", "SabrelVNA firmware update…");
    // Opening the update window has ended the continuous sweep that Run began.
    EXPECT_FALSE(rig.get<SweepControl>().continuous());

    const FirmwareFolder folder;
    const QByteArray image = SabrelEmulator::firmwareFile(4000, 2000);
    rig.prompts.paths = {folder.write("new.vnafw", image)};
    rig.prompts.confirmations = {true};
    const auto& dialog = rig.get<SerialFlashDialog>();
    rig.click(WindowRig::button(dialog, "Choose firmware file..."));
    // Waiting for a sweep covers the whole chain: the flash, the restart, the reconnection and the
    // sweep that follows it.
    rig.awaitSweep([&] { rig.click(WindowRig::button(dialog, "Flash firmware")); });

    EXPECT_EQ(bench.sabrel.installedFirmware(), image);
    EXPECT_THAT(rig.log(LogLevel::Info), testing::IsSupersetOf({"Waiting for SabrelVNA to restart (usb:SV0042)",
                                                                "Reconnected to SabrelVNA on usb:SV0042"}));
    EXPECT_TRUE(rig.get<Connection>().connected());
    EXPECT_FALSE(rig.get<SweepControl>().continuous());
}

TEST(UpdateThroughTheWindow, DisconnectingAndQuittingLetAMorvaFlashFinish)
{
    Workbench bench(MorvaModel::bootloader());
    bench.plug(Workbench::kMorvaPort);
    WindowRig rig(bench.hardware());
    rig.clickInHeader("Connect");
    ASSERT_TRUE(waitUntil([&] { return rig.get<Connection>().connected(); }));

    const FirmwareFolder folder;
    const QByteArray image = firmwareBytes(64 * 1024);
    rig.prompts.paths = {folder.write("new.bin", image)};
    const auto& dialog = rig.get<SerialFlashDialog>();
    rig.click(WindowRig::button(dialog, "Choose firmware file..."));
    rig.click(WindowRig::button(dialog, "Flash firmware"));
    // At least one chunk must be through, so that the disconnection falls into the flash and not
    // before it.
    ASSERT_TRUE(waitUntil([&] { return bench.morva.flashedChunks() > 0; }));

    rig.click("Device", "Disconnect");
    rig.restart([&] {
        EXPECT_TRUE(waitUntil([&] { return bench.morva.restarted(); }));
        // Comparing the whole image shows that neither the disconnection nor the closing cut the
        // flash short.
        EXPECT_TRUE(bench.morva.flash() == image);
    });
}
