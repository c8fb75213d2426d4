/*
 * Checks the emulated devices end to end through real libusb and Qt code. An echoing gadget is
 * plugged in and a libusb context finds it, after which expectEcho() holds one fixed conversation
 * with it; the tests repeat that after a replug and from a child process. The serial test drives a
 * port from the master side of a pseudo-terminal. In each USB test the device is plugged in before
 * the libusb context is created, because libusb has to see the testbed from its start.
 */
#include "tests/support/printers.h"
#include "tests/support/testbed/testbed.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <array>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <libusb.h>
#include <unistd.h>

namespace {

constexpr quint16 kVendor = 0x1234;
constexpr quint16 kProduct = 0xABCD;
constexpr int kPatientMs = 30'000;

/// Hands back what it was last sent, by control or by bulk transfer.
class Echo : public UsbGadget
{
public:
    UsbDescription description() const override
    {
        return {kVendor, kProduct, "Maker", "Echo", "E-1", {{.name = "Loop", .endpoints = {{0x01}, {0x81}}}}};
    }
    UsbReply control(const UsbSetup& setup, const QByteArray& data) override
    {
        // Request 1 serves both directions. An OUT transfer stores its data, and the old bytes
        // returned with it are ignored; an IN transfer arrives with empty data, so the exchange
        // hands back the held bytes and clears them.
        return setup.request == 1 ? UsbReply{.data = std::exchange(held_, data)} : stall();
    }
    UsbReply bulkOut(quint8, const QByteArray& data) override
    {
        held_ = data;
        return {};
    }
    UsbReply bulkIn(quint8, int) override
    {
        // Braces evaluate from left to right, so the status is settled before the exchange empties
        // held_.
        return {held_.isEmpty() ? UsbReply::Status::NotYet : UsbReply::Status::Done, std::exchange(held_, {})};
    }

private:
    QByteArray held_;
};

class Host
{
public:
    Host() { libusb_init(&context_); }
    ~Host() { libusb_exit(context_); }

    std::shared_ptr<libusb_device_handle> open()
    {
        return {libusb_open_device_with_vid_pid(context_, kVendor, kProduct), libusb_close};
    }

private:
    libusb_context* context_ = nullptr;
};

void expectEcho(libusb_device_handle* device)
{
    ASSERT_NE(device, nullptr);
    std::array<uchar, 64> in{};
    std::array<uchar, 3> out{'a', 'b', 'c'};
    // A libusb error is negative and becomes an empty text, so a failed transfer shows up as a
    // mismatch.
    const auto text = [&in](int length) { return QByteArray(reinterpret_cast<char*>(in.data()), qMax(length, 0)); };
    // The maker, product and serial number take string indexes 1 to 3, so the interface name has
    // 4.
    EXPECT_EQ(text(libusb_get_string_descriptor_ascii(device, 4, in.data(), in.size())), "Loop");
    ASSERT_EQ(libusb_claim_interface(device, 0), 0);

    EXPECT_EQ(libusb_control_transfer(device, 0x21, 1, 0, 0, out.data(), 3, kPatientMs), 3);
    EXPECT_EQ(text(libusb_control_transfer(device, 0xA1, 1, 0, 0, in.data(), in.size(), kPatientMs)), "abc");
    // Echo stalls any request but 1, and libusb reports a stall as a pipe error.
    EXPECT_EQ(libusb_control_transfer(device, 0x21, 2, 0, 0, nullptr, 0, kPatientMs), LIBUSB_ERROR_PIPE);

    int count = 0;
    // The control read above emptied the gadget, so this read must run out of time. It has to stay
    // ahead of the bulk write.
    EXPECT_EQ(libusb_bulk_transfer(device, 0x81, in.data(), in.size(), &count, 5), LIBUSB_ERROR_TIMEOUT);
    EXPECT_EQ(libusb_bulk_transfer(device, 0x01, out.data(), 2, &count, kPatientMs), 0);
    EXPECT_EQ(libusb_bulk_transfer(device, 0x81, in.data(), in.size(), &count, kPatientMs), 0);
    EXPECT_EQ(text(count), "ab");
}

TEST(Testbed, LibusbFollowsPlugUnplugAndReplug)
{
    Echo echo;
    PluggedUsbDevice plugged(echo);
    Host host;
    const auto first = host.open();
    // A failed ASSERT leaves only the helper, so without this wrapper the test would go on with a
    // null handle.
    ASSERT_NO_FATAL_FAILURE(expectEcho(first.get()));

    plugged.unplug();
    EXPECT_EQ(libusb_control_transfer(first.get(), 0x21, 1, 0, 0, nullptr, 0, kPatientMs), LIBUSB_ERROR_NO_DEVICE);
    EXPECT_EQ(host.open(), nullptr);

    plugged.plug();
    expectEcho(host.open().get());
}

// The variable marks the child, which talks to the device and returns instead of starting a
// further process.
TEST(Testbed, AChildProcessReachesTheDevice)
{
    // The child is this same test.
    if (qEnvironmentVariableIsSet("TESTBED_CHILD"))
        return expectEcho(Host().open().get());

    Echo echo;
    const PluggedUsbDevice plugged(echo);
    QProcessEnvironment environment = testbedEnvironment();
    environment.insert("TESTBED_CHILD", "1");
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=*AChildProcessReachesTheDevice"});
    ASSERT_TRUE(child.waitForFinished(2 * kPatientMs));
    const std::string output = child.readAll().toStdString();
    // A filter that matches nothing also ends in success, so the count of one passed test is
    // checked.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

TEST(Testbed, QtListsAndOpensASerialPortAgainAfterReplugging)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_EQ(unlockpt(master), 0);
    const QString terminal = ptsname(master);
    PluggedSerialPort plugged({kVendor, kProduct, "Echo", "E-1"}, terminal);

    // The second round shows that the port works again under the same name.
    for (int round = 0; round < 2; ++round) {
        const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
        ASSERT_EQ(ports.size(), 1);
        EXPECT_EQ(ports[0].portName(), plugged.portName());
        EXPECT_EQ(ports[0].vendorIdentifier(), kVendor);
        EXPECT_EQ(ports[0].productIdentifier(), kProduct);

        QSerialPort port(plugged.portName());
        ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << port.errorString().toStdString();
        ASSERT_EQ(write(master, "x", 1), 1);
        ASSERT_TRUE(port.waitForReadyRead(kPatientMs));
        port.close();

        plugged.unplug();
        EXPECT_TRUE(QSerialPortInfo::availablePorts().isEmpty());
        plugged.plug(terminal);
    }
    close(master);
}

} // namespace
