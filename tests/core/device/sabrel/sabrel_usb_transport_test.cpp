// Real libusb, on the testbed's emulated bus.

#include "core/device/sabrel/sabrel_usb_transport.h"
#include "tests/core/device/sabrel/sabrel_bench.h"
#include "tests/support/complex_matchers.h"
#include "tests/support/log_capture.h"
#include "tests/support/testbed/testbed.h"

#include <future>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Devices with this id are opened in the tests below both by serial number and straight through
// the transport.
constexpr UsbId kId{0x0483, 0x564E};

// One emulated analyser on the bus. The members build on one another in the order of declaration:
// the emulator takes the rig, the gadget the emulator, the cable the gadget. Destruction runs
// backwards, so the device is unplugged before anything behind it goes away.
struct Analyser
{
    explicit Analyser(const SabrelModel& model = {})
        : emulator(rig, model)
    {
    }

    MeasurementRig rig;
    SabrelEmulator emulator;
    SabrelGadget gadget{emulator};
    PluggedUsbDevice cable{gadget};
};

/// Stalls every write, and begins one reply without ever ending it.
class Unruly : public UsbGadget
{
public:
    UsbDescription description() const override { return {kId.vendor, kId.product, {}, {}, "U", {{}}}; }
    bool claimInterface(int) override { return !busy; }
    void clearHalt(quint8 endpoint) override { clearedEndpoint = endpoint; }
    // The exchange hands out the 64 bytes once, together with a time-out status; later reads time
    // out with nothing.
    UsbReply bulkIn(quint8, int) override
    {
        return {UsbReply::Status::NotYet, QByteArray(replyBytes.exchange(0), 'x')};
    }

    std::atomic<bool> busy = false;
    std::atomic<int> clearedEndpoint = 0;
    std::atomic<int> replyBytes = 64;
};

TEST(SabrelUsb, ListsAndPicksDevicesBySerialNumber)
{
    const Analyser second({.usbId = kId, .serial = "B"});
    const Analyser first({.usbId = kId, .serial = "A"});
    const Analyser twin({.usbId = {0x1209, 0x4121}, .serial = "B"});
    const Analyser nameless({.usbId = {0x0483, 0x4121}, .serial = ""});
    const Analyser stranger({.usbId = {0x0483, 0x5740}, .serial = "C"});
    // The order is not that of plugging in, which would give B, A and the empty one. It fits a
    // search by USB id: 1209:4121 (B), 0483:4121 (empty), then 0483:564E, whose B is already
    // listed. Product 5740 is left out.
    EXPECT_THAT(SabrelVnaDevice::listSerialNumbers(), ElementsAre("B", "", "A"));

    const LogCapture log;
    SabrelVnaDevice vna;
    ASSERT_TRUE(vna.open("A", nullptr));
    EXPECT_EQ(vna.serialNumber(), "A");
    EXPECT_THAT(log.lines(LogLevel::Info), ElementsAre("USB device A opened (bulk OUT 01 / IN 81)"));

    // Serial numbers are compared with regard to case, so "a" does not find "A".
    QString error;
    EXPECT_FALSE(SabrelVnaDevice().open("a", &error));
    EXPECT_EQ(error, "No USB device with serial a found (VID_1209&PID_4121).");
}

TEST(SabrelUsb, SweepsWhileAnotherThreadListsThenLosesTheDeviceAndFindsItAgain)
{
    Analyser analyser;
    SabrelVnaDevice vna;
    QString error;
    ASSERT_TRUE(vna.open({}, &error)) << qPrintable(error);
    // The sweep's thread writes to error, so this thread must leave it alone until get() has
    // returned. The loop tests its condition last and so lists at least once.
    auto sweep = std::async(std::launch::async, [&] { return vna.sweep(1e6, 4501e6, 4501, &error); });
    do {
        EXPECT_THAT(SabrelVnaDevice::listSerialNumbers(), ElementsAre("SV0042"));
    } while (sweep.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready);
    EXPECT_LT(largestError(sweep.get(), rawSweep(analyser.rig, 4501)), kSabrelTolerance);

    // The third callback gets the partial sweeps. Unplugging there cuts the cable while points are
    // still coming in.
    vna.setSweepCallbacks({{}, {}, [&](const Sweep&) { analyser.cable.unplug(); }});
    EXPECT_THAT(vna.sweep(1e6, 4501e6, 4501, &error), IsEmpty());
    EXPECT_EQ(error, "USB bulk read failed: libusb -4 (LIBUSB_ERROR_NO_DEVICE)");
    EXPECT_TRUE(vna.connectionLost());
    vna.close();
    EXPECT_FALSE(SabrelVnaDevice().open({}, &error));
    EXPECT_EQ(error, "No matching USB device found (VID_1209&PID_4121).");

    analyser.cable.plug();
    SabrelVnaDevice again;
    ASSERT_TRUE(again.open("SV0042", nullptr));
    const QByteArray file = SabrelEmulator::firmwareFile(9000, 3000);
    EXPECT_TRUE(again.updateFirmware(file, {}, nullptr));
    EXPECT_TRUE(analyser.emulator.installedFirmware() == file);
}

TEST(SabrelUsb, KeepsBytesThatComeWithATimeOutAndClearsStalls)
{
    Unruly gadget;
    const PluggedUsbDevice cable(gadget);
    SabrelUsbTransport transport;
    QString error;
    ASSERT_TRUE(transport.open(kId, {}, &error, 0x01, 0x81));
    // A time-out that brought bytes must return them, or part of a reply would be lost. One
    // without bytes gives an empty chunk and no error.
    EXPECT_EQ(transport.readChunk(5, &error), QByteArray(64, 'x'));
    EXPECT_EQ(transport.readChunk(0, &error), "");
    EXPECT_EQ(error, "");

    EXPECT_FALSE(transport.writeAll("x", &error));
    EXPECT_EQ(error, "USB bulk write failed: libusb -9 (LIBUSB_ERROR_PIPE)");
    // The stall has to be cleared on the OUT endpoint that was written to.
    EXPECT_EQ(gadget.clearedEndpoint, 0x01);

    gadget.busy = true;
    // The transport is still open here. A failed second open leaves it closed instead of falling
    // back to the earlier connection, as the next write shows.
    EXPECT_FALSE(transport.open(kId, {}, &error, 0x01, 0x81));
    EXPECT_EQ(error, "Could not claim the USB interface (VID_0483&PID_564e): libusb -6 (LIBUSB_ERROR_BUSY)");
    EXPECT_FALSE(transport.writeAll("x", &error));
    EXPECT_EQ(error, "The USB device is closed.");
}

} // namespace
