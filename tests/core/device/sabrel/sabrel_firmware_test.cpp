/*
 * Checks firmware updates in two stages: first the file check alone, then the whole update through
 * the driver on an emulated device. An update checks the file before it sends anything, then asks
 * for the device information again, stops the sweep, erases, writes the pages and applies them. A
 * refused file leaves the device open, while a finished update or a failed step closes it. The
 * tests read this order from the emulator's list of requests.
 */
#include "core/device/sabrel/sabrel_firmware.h"
#include "tests/core/device/sabrel/sabrel_bench.h"

#include <gmock/gmock.h>

using testing::DoubleNear;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pointwise;
using enum SabrelEmulator::Type;

namespace {

/// Four pages, the last of them padded.
QByteArray smallFile()
{
    // The 24-byte header and images of 600 and 300 bytes make 924 bytes, padded to 1024, which is
    // four pages of 256.
    return SabrelEmulator::firmwareFile(600, 300);
}

// Only the four bytes at the offset change; the checksum in the header is not brought up to date.
// Offsets 4 and 8 hold the FPGA image's offset and size, 12 and 16 those of the CPU image.
QByteArray withField(int offset, quint32 value)
{
    return smallFile().replace(offset, 4, littleEndianBytes(value));
}

// Returns the error text, which is empty for an accepted file. The check inside holds the function
// to that rule: it sets a text exactly when it refuses.
QString verdict(const QByteArray& image, int hwId = 1, int revision = 'B', bool protocolMismatch = false)
{
    QString error;
    const bool accepted = checkSabrelFirmwareFile(image, hwId, revision, &error, protocolMismatch);
    EXPECT_EQ(accepted, error.isEmpty());
    return error;
}

TEST(SabrelFirmwareFile, MustBeWellFormed)
{
    // Several files break more than one rule, so the expected texts also fix the order of the
    // checks. An FPGA size of 512001 no longer fits the CPU offset of 624 either, yet the size is
    // what gets reported. Offset 1020 lies in the padding and may change, while 920 holds the last
    // four bytes of the CPU image. A cut to 768 bytes is whole pages but short of 924.
    const std::pair<QByteArray, QString> cases[] = {
        {smallFile(), ""},
        {withField(1020, 0), ""},
        {SabrelEmulator::firmwareFile(512'000, 131'072).leftJustified(1 << 20, '\0'), ""},
        {QByteArray(23, '\0'), "The SabrelVNA firmware file is shorter than its 24-byte header."},
        {QByteArray((1 << 20) + 1, '\0'), "The SabrelVNA firmware file exceeds the 1 MiB firmware area."},
        {smallFile().first(24), "The SabrelVNA firmware file size must be a multiple of 256 bytes."},
        {withField(8, 0), "The SabrelVNA FPGA image size is out of range."},
        {withField(8, 512'001), "The SabrelVNA FPGA image size is out of range."},
        {withField(16, 0), "The SabrelVNA CPU image size is out of range."},
        {withField(16, 131'073), "The SabrelVNA CPU image size is out of range."},
        {withField(4, 28), "The SabrelVNA firmware header has invalid FPGA or CPU offsets."},
        {withField(12, 625), "The SabrelVNA firmware header has invalid FPGA or CPU offsets."},
        {smallFile().first(768), "The SabrelVNA firmware file is truncated."},
        {withField(920, 0), "The SabrelVNA firmware checksum does not match the header."}};
    for (const auto& [image, text] : cases)
        EXPECT_EQ(verdict(image), text);
}

TEST(SabrelFirmwareFile, MustSuitTheHardware)
{
    for (const auto& [hwId, magic] :
         {std::pair{0xD0, "VHP1"}, {0xE0, "VNS1"}, {0xE1, "VNS2"}, {0xFE, "VNP2"}, {0x1FF, "VNPT"}}) {
        EXPECT_EQ(verdict(SabrelEmulator::firmwareFile(100, 100, magic), hwId), "");
        EXPECT_EQ(verdict(smallFile(), hwId),
                  QString("The firmware header does not match this SabrelVNA hardware (expected %1).").arg(magic));
    }
    EXPECT_EQ(verdict(smallFile(), 0x0B), "Firmware updates are unsupported for SabrelVNA hardware ID 0x0b.");
    // With a protocol mismatch, an unknown hardware ID no longer blocks the update.
    EXPECT_EQ(verdict(smallFile(), 0x0B, 'B', true), "");
    // The mismatch does not lift the revision rule. The number 0x141 is greater than 'B', so the
    // refusal shows that the low byte, 'A', is what counts.
    EXPECT_EQ(verdict(smallFile(), 1, 0x100 + 'A', true),
              "SabrelVNA USB firmware updates require hardware revision B or later.");
}

TEST(SabrelUpdate, WritesTheFileToADeviceOfAnyProtocol)
{
    for (const int protocol : {14, 9}) {
        SabrelBench bench({.protocol = protocol});
        ASSERT_TRUE(bench.open());
        // One of the two is in the middle of a sweep.
        bench.emulator.setFaults({.rejected = {Trigger}});
        bench.sweep(101);
        // Drops the packets of the sweep, so that the list checked below begins with the update.
        bench.emulator.takeRequests();

        QList<double> fractions;
        EXPECT_TRUE(bench.vna.updateFirmware(
            smallFile(), [&](double done) { fractions.append(done); }, nullptr));
        EXPECT_THAT(bench.emulator.takeRequests(), ElementsAre(AskInfo, Idle, Erase, Page, Page, Page, Page, Apply));
        EXPECT_EQ(bench.emulator.installedFirmware(), smallFile());
        // The first 0.02 is reported before any page is written, each of the four pages adds 0.96
        // / 4 = 0.24, and the last 0.02 comes with the applying.
        EXPECT_THAT(fractions, Pointwise(DoubleNear(1e-12), {0.0, 0.02, 0.26, 0.50, 0.74, 0.98, 1.0}));
        EXPECT_FALSE(bench.vna.isOpen());
    }
}

TEST(SabrelUpdate, OneFlippedBitSendsNothing)
{
    SabrelBench bench;
    ASSERT_TRUE(bench.open());
    // Covers each bit of the header and both images, but not the padding, which the checksum
    // leaves out. Bit 13, for example, is bit 5 of byte 1.
    for (int bit = 0; bit < 8 * (24 + 900); ++bit) {
        QByteArray image = smallFile();
        image[bit / 8] = char(image[bit / 8] ^ 1 << bit % 8);
        ASSERT_FALSE(bench.vna.updateFirmware(image, {}, nullptr)) << bit;
    }
    EXPECT_THAT(bench.emulator.takeRequests(), IsEmpty());
    EXPECT_TRUE(bench.vna.isOpen());
}

TEST(SabrelUpdate, AFailedStepEndsItBeforeAnythingIsApplied)
{
    // Swaps the reply to one type of request and passes the others through. The inner lambda
    // copies both arguments because it runs long after this call has returned.
    const auto reply = [](int to, const QByteArray& with) {
        return SabrelFaults{.tamperReply = [=](int type, QByteArray& frames) { frames = type == to ? with : frames; }};
    };
    const QByteArray otherDevice = SabrelEmulator::frame(Info, SabrelEmulator::infoPayload({.hwRevision = 'C'}));
    // Each case fails one step later than, or at the same step as, the case before it. The request
    // named last must be the final one sent, so nothing follows a failure. An acknowledgement with
    // a payload does not count as one, hence the timeout while erasing.
    const std::tuple<SabrelFaults, QString, int> cases[] = {
        {reply(AskInfo, otherDevice), "SabrelVNA device identification changed before the firmware update.", AskInfo},
        {{.ignored = {AskInfo}}, "Timeout waiting for SabrelVNA packet.", AskInfo},
        {{.rejected = {Idle}}, "SabrelVNA rejected stopping the sweep.", Idle},
        {reply(Erase, SabrelEmulator::frame(Ack, "x")),
         "Timed out waiting for SabrelVNA to acknowledge erasing firmware storage.", Erase},
        {{.rejected = {Page}}, "SabrelVNA rejected writing firmware page at byte 0.", Page},
        {{.ignored = {Apply}}, "Timed out waiting for SabrelVNA to acknowledge applying the firmware.", Apply}};
    for (const auto& [faults, text, lastRequest] : cases) {
        SabrelBench bench;
        ASSERT_TRUE(bench.open());
        bench.emulator.setFaults(faults);
        EXPECT_FALSE(bench.vna.updateFirmware(smallFile(), {}, &bench.error));
        EXPECT_EQ(bench.error, text);
        EXPECT_EQ(bench.emulator.takeRequests().last(), lastRequest);
        EXPECT_FALSE(bench.vna.isOpen());
    }
}

TEST(SabrelUpdate, APulledCableNamesThePage)
{
    SabrelBench bench;
    ASSERT_TRUE(bench.open());
    // Progress passes 0.4 at 0.50, after the second page, so the third page, at byte 2 * 256 =
    // 512, is the one that fails.
    const auto pullHalfway = [&bench](double done) {
        if (done > 0.4)
            bench.transport->unplug();
    };
    EXPECT_FALSE(bench.vna.updateFirmware(smallFile(), pullHalfway, &bench.error));
    EXPECT_EQ(bench.error, "writing firmware page at byte 512 failed. The emulated device is gone.");
    // The failure has closed the device, so a second attempt stops at once and its text replaces
    // the earlier one.
    EXPECT_FALSE(bench.vna.updateFirmware(smallFile(), {}, &bench.error));
    EXPECT_EQ(bench.error, "SabrelVNA is not connected.");
}

} // namespace
