/*
 * Runs the firmware window against an emulated STM32 bootloader and compares what the user reads
 * with what reached the flash. A test opens a DfuWindow on the emulator, starts an upload or a
 * restart, and waits for the end before it looks at the result. The operation runs on a worker, so
 * a Gate can hold it at its first request while the test closes, refreshes or destroys the window.
 */
#include "app/device/firmware_dialog.h"
#include "tests/app/device/flash_window.h"
#include "tests/support/dfu_emulator.h"
#include "tests/support/printers.h"
#include "tests/support/testbed/testbed.h"
#include "tests/support/wait.h"

#include <QComboBox>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;

constexpr quint32 kBase = DfuEmulator::kFlashBase;
const QString kSuccess = "[OK] Firmware written, verified and restarted";

class DfuWindow : public FlashWindow<FirmwareDialog>
{
public:
    explicit DfuWindow(DfuAccess access)
        : FlashWindow(nullptr, std::move(access))
    {
    }

    // Returns while the upload is still running, so wait for outcome(), or for the window's
    // destruction, before reading the flash.
    void beginUpload(const QString& name, const QByteArray& contents)
    {
        choose("Browse...", folder.write(name, contents));
        press("Upload");
    }

    /// Waits for the operation to end and returns the last line of the log.
    QString outcome() const
    {
        // The restart button is disabled for as long as an operation runs, so its return marks the
        // end, and the line logged last is the verdict.
        EXPECT_TRUE(waitUntil([this] { return offers("Restart device"); }));
        return log().last();
    }

    QString upload(const QString& name, const QByteArray& contents)
    {
        beginUpload(name, contents);
        return outcome();
    }
};

/// Holds the bootloader's requests up until it is opened.
class Gate
{
public:
    // The first request stops at acquire(), for the semaphore starts with nothing to take. After
    // open() each request takes the one permit and gives it back, so a single open() lets the
    // later requests through as well. The function keeps a pointer to the gate, so the gate has to
    // outlive the emulator that calls it.
    std::function<void()> hook()
    {
        return [this] {
            reached_ = true;
            open_.acquire();
            open_.release();
        };
    }
    bool isReached() const { return reached_; }
    void open() { open_.release(); }

private:
    // Atomic, as the worker sets it while the test polls it.
    std::atomic<bool> reached_ = false;
    QSemaphore open_;
};

/// The first five sectors (128 KiB) hold `firmware` and are otherwise erased; the other seven are as they were.
void expectFlashed(const DfuEmulator& bootloader, const QByteArray& firmware)
{
    // A 100000-byte image ends at 0x080186A0, inside the fifth sector, so 0xFF fills the rest up
    // to 128 KiB and the old contents follow up to 1 MiB.
    const QByteArray expected =
        firmware.leftJustified(128 * 1024, char(0xFF)).leftJustified(1024 * 1024, DfuEmulator::kOldFirmwareByte);
    EXPECT_TRUE(bootloader.flash() == expected);
    // The filter also keeps refusals, so one refused request breaks the match.
    EXPECT_THAT(bootloader.history().filter(QRegularExpression("erase|start|refuse")),
                ElementsAre("erase 08000000", "erase 08004000", "erase 08008000", "erase 0800c000", "erase 08010000",
                            "start 08000000"));
}

TEST(FirmwareDialog, FlashesTheSameBytesFromEveryFormat)
{
    const QByteArray firmware = firmwareBytes(100'000);
    const std::pair<QString, QByteArray> files[] = {
        {"a.bin", firmware}, {"a.hex", intelHexFile({{kBase, firmware}})}, {"a.dfu", dfuSeFile({{{kBase, firmware}}})}};
    for (const auto& [name, contents] : files) {
        SCOPED_TRACE(name.toStdString());
        DfuEmulator bootloader;
        DfuWindow window(bootloader.access());
        window.upload(name, contents);

        expectFlashed(bootloader, firmware);
        EXPECT_THAT(window.log(), ElementsAre("Uploading " + window.path() + " to STM32 BOOTLOADER (libusb driver)...",
                                              "Image: 100000 bytes at 0x08000000",
                                              "Opened STM32 BOOTLOADER (libusb driver)", "Flash: 1024 KB at 0x08000000",
                                              "The device restarted into the new firmware", kSuccess));
        EXPECT_EQ(window.status(), "Firmware written, verified and restarted  ·  0 s");
        // The bar reports only changes of its value, so a sorted list of more than 50 of them
        // means that it moved in small steps and did not go back.
        EXPECT_TRUE(std::ranges::is_sorted(window.percents));
        EXPECT_GT(window.percents.size(), 50);
        EXPECT_EQ(window.percent(), 100);
    }
}

TEST(FirmwareDialog, FlashesThroughLibusb)
{
    const QByteArray firmware = firmwareBytes(100'000);
    DfuEmulator bootloader({.startsInError = true});
    const PluggedUsbDevice plugged(bootloader);
    // An empty DfuAccess gives the window no way to the emulator, so the bytes can arrive only
    // through the plugged USB device.
    DfuWindow window(DfuAccess{});
    EXPECT_EQ(window.child<QComboBox>()->currentText(), "STM32  BOOTLOADER (libusb driver)");
    EXPECT_EQ(window.upload("a.hex", intelHexFile({{kBase, firmware}})), kSuccess);
    expectFlashed(bootloader, firmware);
}

TEST(FirmwareDialog, ShowsAFailureAndDoesNotRestart)
{
    const std::pair<DfuEmulator::Options, QString> cases[] = {
        {{.stuckBitAt = 0x08001234}, "Upload failed: verify failed at 0x08001234"},
        {{.unplugWhenWritingAt = 0x0800C000},
         "Upload failed: download request failed (control transfer 1 failed: LIBUSB_ERROR_NO_DEVICE)"},
    };
    for (const auto& [fault, message] : cases) {
        DfuEmulator bootloader(fault);
        DfuWindow window(bootloader.access());
        EXPECT_EQ(window.upload("a.bin", QByteArray(100'000, 0)), "[FAIL] " + message);
        EXPECT_EQ(window.status(), message + "  ·  0 s");
        EXPECT_THAT(bootloader.history().filter("start"), testing::IsEmpty());
        EXPECT_TRUE(window.offers("Upload"));
    }
}

TEST(FirmwareDialog, ABadFileSendsNoRequest)
{
    DfuEmulator bootloader;
    DfuWindow window(bootloader.access());
    const QByteArray hex = intelHexFile({{kBase, firmwareBytes(64)}});
    // Markup, a mnemonic mark and two kinds of placeholder: the name comes out unchanged only if
    // nothing formats the message a second time.
    const QString name = "<b>cut %2 {1}&.hex";
    const QString message = "Cannot read " + window.folder.path(name) + ": the HEX file has no end-of-file record";

    // Cutting at the last colon removes exactly the final record, the one that ends a HEX file.
    EXPECT_EQ(window.upload(name, hex.first(hex.lastIndexOf(':'))), "[FAIL] " + message);
    EXPECT_EQ(window.status(), message + "  ·  0 s");
    EXPECT_EQ(window.child<QLabel>("dimLabel")->textFormat(), Qt::PlainText);
    // One byte more than the flash holds: the first address beyond it is 0x08000000 + 0x100000 =
    // 0x08100000.
    EXPECT_EQ(window.upload("big.bin", QByteArray(1024 * 1024 + 1, 0)),
              "[FAIL] Upload failed: the image does not fit the flash (0x08100000)");
    EXPECT_EQ(window.percent(), 0);
    EXPECT_EQ(bootloader.requestCount(), 0);
}

TEST(FirmwareDialog, RefreshKeepsTheSelectionAndLogsOnlyChanges)
{
    const DfuDevice first{"usb1-1", "libusb", "<i>First"};
    const DfuDevice second{"usb1-2", "libusb", "Second"};
    QList<DfuDevice> bus;
    DfuWindow window({.list = [&bus] { return bus; }});
    QComboBox* combo = window.child<QComboBox>();
    const auto refresh = [&](const QList<DfuDevice>& devices) {
        bus = devices;
        window.press("Refresh");
        return combo->currentText();
    };

    EXPECT_EQ(refresh({}), "No DFU device found");
    EXPECT_FALSE(window.offers("Upload"));
    window.press("Restart device");
    EXPECT_EQ(refresh({first, second}), "<i>First (libusb driver)");
    window.press("Upload");
    combo->setCurrentIndex(1);
    EXPECT_EQ(refresh({first, second}), "Second (libusb driver)");
    // The order is turned round but the choice stays, so it is kept by device and not by index.
    EXPECT_EQ(refresh({second, first}), "Second (libusb driver)");
    EXPECT_EQ(refresh({first}), "<i>First (libusb driver)");
    // Five refreshes give four Found lines: the repeated list is silent, while the reordered one
    // counts as a change.
    EXPECT_THAT(window.log(), ElementsAre("Found 0 DFU device(s).", "Select a DFU device first.",
                                          "Found 2 DFU device(s).", "Select a DFU device and a firmware file first.",
                                          "Found 2 DFU device(s).", "Found 1 DFU device(s)."));
}

TEST(FirmwareDialog, RunsOneOperationAtATimeAlsoWhileHidden)
{
    Gate gate;
    DfuEmulator bootloader({.beforeRequest = gate.hook()});
    DfuWindow window(bootloader.access());
    window.beginUpload("a.bin", "abcd");
    EXPECT_TRUE(waitUntil([&] { return gate.isReached(); }));

    window.dialog.close();
    window.dialog.refreshDevices();
    for (const char* action : {"Upload", "Restart device"}) {
        EXPECT_FALSE(window.offers(action));
        // click() does nothing on a disabled button, so the signal is emitted directly: the window
        // itself has to refuse the second operation.
        emit window.button(action)->clicked();
    }
    gate.open();
    EXPECT_EQ(window.outcome(), kSuccess);
    EXPECT_FALSE(window.dialog.isVisible());

    // The worker serves in order, so a second operation would have reported by the end of this one.
    window.press("Restart device");
    window.outcome();
    EXPECT_EQ(window.log().filter(QRegularExpression("^\\[")).size(), 2);
    EXPECT_EQ(window.log().filter("Image:").size(), 1);
}

TEST(FirmwareDialog, RestartCountsSecondsAndKeepsTheLog)
{
    Gate gate;
    DfuEmulator bootloader({.beforeRequest = gate.hook()});
    DfuWindow window(bootloader.access());
    window.press("Restart device");
    EXPECT_EQ(window.status(), "Restarting the device...  0%  ·  0 s");
    bootloader.access().clock.sleepMs(3900);
    // 3.9 seconds show as 3: the count is cut, not rounded, and it goes on while the request
    // hangs.
    EXPECT_TRUE(waitUntil([&] { return window.status() == "Restarting the device...  0%  ·  3 s"; }));

    gate.open();
    EXPECT_EQ(window.outcome(), "[OK] The device starts its firmware");
    EXPECT_EQ(window.log().first(), "Found 1 DFU device(s).");
    EXPECT_THAT(bootloader.history(), ElementsAre("address 08000000", "start 08000000"));
}

TEST(FirmwareDialog, DestroyingTheWindowLetsAnUploadFinish)
{
    const QByteArray firmware = firmwareBytes(100'000);
    Gate gate;
    DfuEmulator bootloader({.beforeRequest = gate.hook()});
    {
        DfuWindow window(bootloader.access());
        window.beginUpload("a.bin", firmware);
        EXPECT_TRUE(waitUntil([&] { return gate.isReached(); }));
        // The gate is opened inside the block, as the destructor would otherwise wait for a
        // request that cannot end. Nothing waits after the block, so the destructor has to return
        // only when the upload is through.
        gate.open();
    }
    expectFlashed(bootloader, firmware);
}

TEST(FirmwareDialog, TranslatesOnlyTheFrameOfAFailure)
{
    // The language is global, so the guard sets English again even if the assertion below ends the
    // test early.
    setLanguage(languageFromCode("de"));
    const auto restore = qScopeGuard([] { setLanguage(kEnglish); });
    ASSERT_NE(translate("Upload failed"), "Upload failed");

    DfuEmulator bootloader({.stuckBitAt = kBase});
    DfuWindow window(bootloader.access());
    // The log translates the tag alone, the status line the words before the colon; the detail
    // stays English in both.
    EXPECT_EQ(window.upload("a.bin", QByteArray(4, 0)),
              '[' + translate("FAIL") + "] Upload failed: verify failed at 0x08000000");
    EXPECT_EQ(window.status(), translate("Upload failed") + ": verify failed at 0x08000000  ·  0 s");
}

} // namespace
