/*
 * Plugs in simulated serial adapters to test that a port is listed only if both its vendor and
 * product IDs match, and that a listed name can be connected to.
 */
#include "core/ecal/module.h"
#include "tests/support/printers.h"
#include "tests/support/pty_host.h"
#include "tests/support/sabrel_cal_emulator.h"
#include "tests/support/testbed/testbed.h"

#include <gtest/gtest.h>

namespace {

TEST(EcalDiscovery, FindsModulesByTheirUsbIdsAndConnectsByTheListedName)
{
    SabrelCalEmulator emulator;
    const PtyHost host(emulator);
    const PluggedSerialPort sameVendor({0x1209, 0x4121}, host.portName());
    const PluggedSerialPort sameProduct({0x0483, 0x4122}, host.portName());
    EXPECT_TRUE(ecal::availablePorts().isEmpty());

    const PluggedSerialPort first({0x1209, 0x4122}, host.portName());
    const PluggedSerialPort second({0x1209, 0x4122}, host.portName());
    // Port names need not follow the order of plugging in, whereas the list is expected sorted.
    const auto [low, high] = std::minmax({first.portName(), second.portName()});
    ASSERT_EQ(ecal::availablePorts(), (QStringList{low, high}));

    ecal::Module module(PtyHost::linkOptions(), {.wait = [](int) {}});
    QString error;
    EXPECT_TRUE(ecal::connect(module, low, &error)) << qPrintable(error);
}

} // namespace
