/*
 * Builds the emulator of the chosen family and connects it to the testbed, through a
 * pseudo-terminal and serial port for two families and through a USB gadget for Sabrel. Every plug
 * starts with unplug and makes a new emulator on the same rig. The hosts refer to the emulator, so
 * they must go before it is replaced.
 */
#include "tests/support/testbed/plugged_analyser.h"

#include "core/device/device_factory.h"
#include "tests/support/kestel_emulator.h"
#include "tests/support/morva_emulator.h"
#include "tests/support/pty_host.h"
#include "tests/support/sabrel_emulator.h"
#include "tests/support/sabrel_hosts.h"
#include "tests/support/testbed/testbed.h"

PluggedAnalyser::PluggedAnalyser(Profile family, double msPerPoint)
    : family_(family)
    , msPerPoint_(msPerPoint)
{
    plug();
}

PluggedAnalyser::~PluggedAnalyser() = default;

QString PluggedAnalyser::portId() const
{
    // The serial port object survives unplug, so the name stays available while the device is
    // away.
    return serialPort_ ? serialPort_->portName() : usbPortText(SabrelModel().serial);
}

void PluggedAnalyser::plug()
{
    unplug();
    if (family_ == Profile::Kestel) {
        plugSerial(std::make_unique<KestelEmulator>(rig, KestelModel::large()), kSerialAnalyserUsbIds[0]);
    } else if (family_ == Profile::Morva) {
        plug(MorvaModel());
    } else {
        auto sabrel = std::make_unique<SabrelEmulator>(rig);
        sabrel->setPacing(msPerPoint_);
        gadget_ = std::make_unique<SabrelGadget>(*sabrel);
        emulator_ = std::move(sabrel);
        usbDevice_ = std::make_unique<PluggedUsbDevice>(*gadget_);
    }
}

void PluggedAnalyser::plug(const MorvaModel& model)
{
    unplug();
    auto morva = std::make_unique<MorvaEmulator>(rig, model);
    morva->setPacing(msPerPoint_);
    plugSerial(std::move(morva), kSerialAnalyserUsbIds[1]);
}

void PluggedAnalyser::unplug()
{
    // The USB device refers to gadget_, so it goes before plug replaces the gadget. The emulator
    // itself stays alive, which keeps emulator() valid while unplugged.
    usbDevice_.reset();
    if (serialPort_)
        serialPort_->unplug();
    terminal_.reset();
}

void PluggedAnalyser::plugSerial(std::unique_ptr<Emulator> emulator, UsbId id)
{
    emulator_ = std::move(emulator);
    terminal_ = std::make_unique<PtyHost>(*emulator_);
    // Plugging the existing port again keeps its name and its first USB identity; `id` counts only
    // when the port is created.
    if (serialPort_)
        serialPort_->plug(terminal_->portName());
    else
        serialPort_ = std::make_unique<PluggedSerialPort>(PluggedSerialPort::Identity{id.vendor, id.product},
                                                          terminal_->portName());
}
