/*
 * Tests the real libusb transport on emulated USB devices that are plugged in and out of a
 * testbed. One part covers listing and opening: which devices count as bootloaders, and how a
 * listed device is found again. The other sends raw DFU requests and checks the flags and the
 * error text that the transport leaves behind, which its callers need to tell a refusal from
 * silence or loss.
 */
#include "firmware/libusb_transport.h"
#include "tests/support/dfu_emulator.h"
#include "tests/support/printers.h"
#include "tests/support/testbed/testbed.h"

#include <gmock/gmock.h>

namespace {

// These request numbers reappear in the error texts: a refused kClearStatus reads "control
// transfer 4 failed".
constexpr quint8 kDownload = 1;
constexpr quint8 kGetStatus = 3;
constexpr quint8 kClearStatus = 4;

/// A device that only has descriptors.
class Bystander : public UsbGadget
{
public:
    explicit Bystander(UsbDescription description)
        : description_(std::move(description))
    {
    }
    UsbDescription description() const override { return description_; }

private:
    UsbDescription description_;
};

TEST(LibusbTransport, ListsOnlyBootloadersAndOpensEachByItsLocation)
{
    DfuEmulator named({.product = "  My VNA ", .layoutText = "first"});
    DfuEmulator nameless({.product = " ", .layoutText = ""});
    // One bystander has a bootloader's interfaces under another product number, the other has the
    // right numbers but no DFU interface. Neither may be listed.
    Bystander otherProduct({.vendorId = 0x0483, .productId = 0xDF12, .interfaces = named.description().interfaces});
    Bystander withoutDfu({.vendorId = 0x0483, .productId = 0xDF11, .interfaces = {{.interfaceClass = 0xFE}}});
    const PluggedUsbDevice plugged[] = {PluggedUsbDevice(otherProduct), PluggedUsbDevice(named),
                                        PluggedUsbDevice(withoutDfu), PluggedUsbDevice(nameless)};

    QStringList found;
    for (const DfuDevice& device : listDfuDevices()) {
        EXPECT_THAT(device.location.toStdString(), testing::MatchesRegex("usb[0-9]+-[0-9.]+"));
        const auto transport = openDfuTransport(device);
        ASSERT_TRUE(transport);
        // Both bootloaders have the same vendor and product, so the interface string shows whether
        // the location led to the right one. Blank names fall back to a fixed one.
        found << displayName(device) + ": " + transport->interfaceString();
    }
    EXPECT_THAT(found,
                testing::UnorderedElementsAre("My VNA (libusb driver): first", "STM32 BOOTLOADER (libusb driver): "));
}

TEST(LibusbTransport, SaysWhyADeviceCannotBeOpened)
{
    DfuEmulator taken({.interfaceTaken = true});
    PluggedUsbDevice plugged(taken);
    const DfuDevice device = listDfuDevices().value(0);
    QString error;
    EXPECT_FALSE(openDfuTransport(device, &error));
    EXPECT_EQ(error, "cannot claim the DFU interface: LIBUSB_ERROR_BUSY");

    // The listed entry is now stale, and opening it must say so.
    plugged.unplug();
    EXPECT_FALSE(openDfuTransport(device, &error));
    EXPECT_EQ(error, "the DFU device is no longer connected");
}

TEST(LibusbTransport, TellsAStallFromATimeOutAndFromALostDevice)
{
    DfuEmulator bootloader({.leaving = DfuEmulator::Leaving::Hangs});
    PluggedUsbDevice plugged(bootloader);
    const auto transport = openDfuTransport(listDfuDevices().value(0));
    ASSERT_TRUE(transport);

    EXPECT_FALSE(transport->controlOut(kClearStatus, 0, {})); // there is no error to clear
    EXPECT_TRUE(transport->stalled);
    QByteArray reply;
    // Asking for 64 bytes is fine: the reply is cut to the six that arrive. Success resets the
    // stall flag but leaves the last error text in place.
    EXPECT_TRUE(transport->controlIn(kGetStatus, 0, 64, reply));
    EXPECT_EQ(reply, QByteArray::fromHex("0f 000000 0a 00"));
    EXPECT_FALSE(transport->stalled);
    EXPECT_EQ(transport->error, "control transfer 4 failed: LIBUSB_ERROR_PIPE");

    // The error has to be cleared before the empty download, the request on which this emulator
    // stops answering.
    ASSERT_TRUE(transport->controlOut(kClearStatus, 0, {}) && transport->controlOut(kDownload, 2, {}));
    EXPECT_FALSE(transport->controlIn(kGetStatus, 0, 6, reply));
    // The six bytes of the former reply must be gone as well.
    EXPECT_TRUE(transport->timedOut && !transport->stalled && reply.isEmpty());

    plugged.unplug();
    EXPECT_FALSE(transport->controlIn(kGetStatus, 0, 6, reply));
    EXPECT_FALSE(transport->timedOut || transport->stalled);
    EXPECT_EQ(transport->error, "control transfer 3 failed: LIBUSB_ERROR_NO_DEVICE");
}

} // namespace
