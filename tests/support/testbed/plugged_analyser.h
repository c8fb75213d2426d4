#pragma once

#include "core/device/usb_ids.h"
#include "core/settings/profile.h"
#include "tests/support/measurement_rig.h"

#include <memory>

class Emulator;
class PluggedSerialPort;
class PluggedUsbDevice;
class PtyHost;
class SabrelGadget;
struct MorvaModel;

/// An emulated analyser of any family on the testbed, with its cable. It is plugged in from construction on.
class PluggedAnalyser
{
public:
    /// A KestelVNA ignores `msPerPoint`: it answers a whole scan at once.
    explicit PluggedAnalyser(Profile family, double msPerPoint = 0.0);
    ~PluggedAnalyser();
    Q_DISABLE_COPY_MOVE(PluggedAnalyser)

    MeasurementRig rig;

    /// What the program's port list calls it.
    QString portId() const;
    /// Replaced by every `plug`.
    Emulator& emulator() const { return *emulator_; }

    /// The device returns under the same name. Its cable powers it, so it has forgotten all that it was told.
    void plug();
    /// A MorvaVNA: another unit of the family comes under the same name.
    void plug(const MorvaModel& model);
    void unplug();

private:
    void plugSerial(std::unique_ptr<Emulator> emulator, UsbId id);

    Profile family_;
    double msPerPoint_;
    std::unique_ptr<Emulator> emulator_;
    std::unique_ptr<PtyHost> terminal_;
    std::unique_ptr<PluggedSerialPort> serialPort_;
    std::unique_ptr<SabrelGadget> gadget_;
    std::unique_ptr<PluggedUsbDevice> usbDevice_;
};
