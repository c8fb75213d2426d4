/*
 * Runs the updater's write, read and leave slots on an emulated bootloader and compares what it
 * tells the user with what happened to the device. Bench collects log lines and the final result
 * in one list, so their order is checked as well. The updater finds out about a restart by listing
 * the devices again, and watchedAccess() puts itself into that path. Time passes on the emulator,
 * which lets the tests check how long the updater waited.
 */
#include "firmware/firmware_updater.h"
#include "tests/support/dfu_emulator.h"
#include "tests/support/firmware_files.h"
#include "tests/support/printers.h"

#include <QFile>

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;
using Leaving = DfuEmulator::Leaving;

const QString kOpened = "Opened STM32 BOOTLOADER (libusb driver)";

/// An updater on an emulated bootloader, with its log lines and results in one list.
struct Bench
{
    explicit Bench(DfuEmulator::Options options = {})
        : device(std::move(options))
    {
        QObject::connect(&updater, &FirmwareUpdater::log, [this](const QString& line) { said << line; });
        QObject::connect(&updater, &FirmwareUpdater::finished,
                         [this](bool ok, const QString& message) { said << (ok ? "ok: " : "failed: ") + message; });
    }

    DfuAccess watchedAccess()
    {
        // The original list function is copied into the lambda before the member is overwritten;
        // calling access.list from inside would recurse without end.
        DfuAccess access = device.access();
        access.list = [this, list = access.list] {
            EXPECT_FALSE(device.isOpen()) << "the device must be freed before its restart is awaited";
            // A second bootloader with the same name is always present, so a restart must be
            // recognised by the absence of the device's own location and not by an empty list.
            return list() << DfuDevice{"usb9-9", "libusb", "STM32 BOOTLOADER"};
        };
        return access;
    }

    // The device has to come before the updater, whose initialiser already calls watchedAccess().
    DfuEmulator device;
    FirmwareUpdater updater{watchedAccess()};
    FirmwareFolder folder;
    QStringList said;
};

TEST(FirmwareUpdater, TellsWhatItWrites)
{
    Bench bench;
    const QString file = bench.folder.write("two.hex", intelHexFile({{0x08000000, "abcd"}, {0x0800C000, "ef"}}));
    bench.updater.write(DfuEmulator::device(), file, true);
    // The image is described before the device is opened, one line for each element, and the flash
    // line follows once the device is open.
    EXPECT_THAT(bench.said, ElementsAre("Image: 4 bytes at 0x08000000", "Image: 2 bytes at 0x0800c000", kOpened,
                                        "Flash: 1024 KB at 0x08000000", "The device restarted into the new firmware",
                                        "ok: Firmware written, verified and restarted"));
    EXPECT_EQ(bench.device.history().last(), "start 08000000");
}

TEST(FirmwareUpdater, ClaimsARestartOnlyWhenTheDeviceLeftTheBus)
{
    const QString restarted = "The device restarted into the new firmware";
    const QString unconfirmed = "The device did not confirm the restart; power-cycle it if it stays in DFU mode";
    // A device gone at once costs no wait, one that goes later is noticed after 100 ms, and one
    // that stays is given up after 2000 ms. An unconfirmed restart does not turn the write into a
    // failure, not even when the bootloader reports an error: the firmware is in place, and just
    // the word "restarted" is left out.
    const struct
    {
        Leaving leaving;
        bool verify;
        int waitedMs;
        QStringList ending;
    } cases[] = {
        {Leaving::Vanishes, false, 0, {restarted, "ok: Firmware written and restarted"}},
        {Leaving::ManifestsThenVanishes, true, 100, {restarted, "ok: Firmware written, verified and restarted"}},
        {Leaving::ManifestsAndStays, false, 2000, {unconfirmed, "ok: Firmware written"}},
        {Leaving::Hangs, true, 2000, {unconfirmed, "ok: Firmware written and verified"}},
        {Leaving::ReportsError, true, 2000, {unconfirmed, "ok: Firmware written and verified"}},
    };
    for (const auto& [leaving, verify, waitedMs, ending] : cases) {
        SCOPED_TRACE(int(leaving));
        Bench bench({.leaving = leaving});
        bench.updater.write(DfuEmulator::device(), bench.folder.write("a.bin", "abcd"), verify);
        // The last two lines are the verdict on the restart and the result.
        EXPECT_EQ(bench.said.last(2), ending);
        EXPECT_EQ(bench.device.sleptMs(), waitedMs);
    }
}

TEST(FirmwareUpdater, LeaveStartsTheFirmwareWithoutWriting)
{
    const std::pair<Leaving, QStringList> cases[] = {
        {Leaving::Vanishes, {kOpened, "The device restarted", "ok: The device starts its firmware"}},
        {Leaving::Hangs, {kOpened, "The device did not respond to the restart", "ok: The device starts its firmware"}},
        {Leaving::ReportsError, {kOpened, "failed: Leaving DFU failed: bootloader: firmware corrupt"}},
    };
    for (const auto& [leaving, said] : cases) {
        // The layout starts at 0x08004000, yet the firmware is started at 0x08000000, so the
        // address does not come from the layout.
        Bench bench({.layoutText = "/0x08004000/3*16Kg", .leaving = leaving});
        bench.updater.leave(DfuEmulator::device());
        EXPECT_EQ(bench.said, said);
        EXPECT_EQ(bench.device.history().first(), "address 08000000");
        // A fresh emulator has the same initial flash, so equality means that nothing was erased
        // or programmed.
        EXPECT_EQ(bench.device.flash(), DfuEmulator().flash());
    }
}

TEST(FirmwareUpdater, EachSlotFailsOnceWhenTheDeviceIsGone)
{
    Bench bench;
    // The %2 in the name must come out unchanged; chained arg() calls could take it for a
    // placeholder and put another part of the message there.
    const DfuDevice gone{"usb2-1", "libusb", "Gone %2"};
    bench.updater.write(gone, bench.folder.write("a.bin", "abcd"), true);
    bench.updater.read(gone, bench.folder.path("b.bin"));
    bench.updater.leave(gone);
    const QString failure = "failed: Cannot open Gone %2 (libusb driver): the DFU device is no longer connected";
    EXPECT_THAT(bench.said, ElementsAre("Image: 4 bytes at 0x08000000", failure, failure, failure));
}

TEST(FirmwareUpdater, SavesTheWholeFlash)
{
    Bench bench({.layoutText = "/0x08000000/3*1Kg", .sectorsKiB = {1, 1, 1}});
    // The old file is longer than the 3072 bytes of flash, so leftovers would show if it were not
    // truncated.
    const QString file = bench.folder.write("backup.bin", QByteArray(5000, 'x'));
    bench.updater.read(DfuEmulator::device(), file);
    // On Linux this device can be opened, but writing to it fails for lack of space.
    bench.updater.read(DfuEmulator::device(), "/dev/full");
    EXPECT_THAT(bench.said, ElementsAre(kOpened, "ok: Saved 3 KB of flash to " + file, kOpened,
                                        "failed: Cannot write /dev/full: No space left on device"));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), bench.device.flash());

    // The read fails at its second block of 2048 bytes. The earlier backup must keep its 3072
    // bytes, so the file may not be touched before the flash has been read whole.
    Bench broken({.shortReadAt = 0x08000800});
    broken.updater.read(DfuEmulator::device(), file);
    EXPECT_EQ(broken.said.last(), "failed: Reading the flash failed: read failed at 0x08000800");
    EXPECT_EQ(QFile(file).size(), 3072);
}

} // namespace
