#pragma once

#include "tests/support/kestel_emulator.h"
#include "tests/support/morva_emulator.h"
#include "tests/support/pty_host.h"
#include "tests/support/sabrel_emulator.h"
#include "tests/support/window_rig.h"

#include <atomic>
#include <map>

class EmulatedSabrelTransport;

/// One emulated analyser of each family, all measuring `rig`, to plug into a window and pull out again. It must
/// outlive that window.
class Workbench
{
public:
    static constexpr char kKestelPort[] = "ttyACM0";
    static constexpr char kMorvaPort[] = "ttyACM1";
    static constexpr char kSabrelPort[] = "usb:SV0042";

    explicit Workbench(const MorvaModel& morvaModel = {});

    /// A machine whose ports are those plugged in here, and which polls them quickly.
    Hardware hardware();

    void plug(const QString& port);
    void unplug(const QString& port);

    /// Leaves the device that the window has, connects the one on `port` and waits for its first sweep.
    void connect(const WindowRig& window, const QString& port);

    MeasurementRig rig;
    KestelEmulator kestel{rig};
    MorvaEmulator morva;
    SabrelEmulator sabrel{rig};

private:
    std::unique_ptr<VnaDevice> open(const QString& port, QString* error);

    std::mutex mutex_; ///< devices are opened on the service's thread
    std::map<QString, std::unique_ptr<PtyHost>> serialHosts_;
    std::shared_ptr<std::atomic<bool>> usbCable_ = std::make_shared<std::atomic<bool>>(false);
};
