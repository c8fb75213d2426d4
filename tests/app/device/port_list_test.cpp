/*
 * Checks how serial and USB ports are ordered and labelled, and which one an automatic connection
 * picks, on fixed lists alone.
 */
#include "app/device/port_list.h"
#include "tests/support/printers.h"

#include <gmock/gmock.h>

namespace {

// ttyACM1 has no description and is known by its ids; ttyACM3 has no ids and is known by its
// description, though that is in lower case.
const QList<SerialPort> kSerialPorts{{"ttyUSB0", "Adapter", {0x0403, 0x6001}},
                                     {"ttyACM1", "", {0x04B4, 0x0008}},
                                     {"ttyACM2", "MorvaVNA calibrator", {0x1209, 0x4122}},
                                     {"ttyACM3", "my kestelvna", {}}};

TEST(PortList, AnalysersComeFirstAndTheCalibrationModuleNever)
{
    const QList<PortEntry> expected{{"ttyACM1", "ttyACM1  (VNA)"},
                                    {"ttyACM3", "ttyACM3  (VNA)"},
                                    {"usb:A1", "SabrelVNA (USB) · A1"},
                                    {"usb:", "SabrelVNA (USB)"},
                                    {"ttyUSB0", "ttyUSB0"}};
    EXPECT_EQ(arrangePorts(kSerialPorts, {"A1", ""}), expected);
}

TEST(PortList, AutoConnectTakesTheNamedPortOrPrefersUsb)
{
    const QList<PortEntry> ports = arrangePorts(kSerialPorts, {"A1"});
    // The automatic choice takes the USB analyser even though a serial one is listed before it,
    // and accepts the word in any capitals; a port's own name has to match exactly.
    EXPECT_EQ(autoConnectPort(ports, "Auto"), "usb:A1");
    EXPECT_EQ(autoConnectPort(arrangePorts(kSerialPorts, {}), "auto"), "ttyACM1");
    EXPECT_EQ(autoConnectPort({}, "auto"), "");
    EXPECT_EQ(autoConnectPort(ports, "ttyUSB0"), "ttyUSB0");
    EXPECT_EQ(autoConnectPort(ports, "USB:A1"), "");
}

} // namespace
