#pragma once

#include "core/device/link_options.h"

#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

class Emulator;

/// Serves an emulator on a pseudo-terminal from a thread of its own, so that the real serial code can talk to it.
/// The emulator must outlive the host.
class PtyHost
{
public:
    explicit PtyHost(Emulator& emulator);
    /// Serves at `portName`, where a host that has been unplugged may have served before: another device plugged in
    /// on the same port. The folder must outlive the host.
    PtyHost(Emulator& emulator, const QString& portName);
    ~PtyHost();
    Q_DISABLE_COPY_MOVE(PtyHost)

    /// A path to the terminal, which serves as the name of the serial port.
    const QString& portName() const { return portName_; }

    /// Sends replies in pieces of at most `bytes`, with a short pause between them. 0 sends them whole.
    void setFragmentSize(int bytes) { fragmentSize_ = bytes; }

    /// Pulls the cable: the terminal hangs up and its path goes. To plug the device in again, make a new host.
    void unplug();

    /// Options under which the plugged-in hosts of this process are the system's serial ports, with time-outs long
    /// enough for a loaded machine. Lower `timeoutScale` in a test that runs into a time-out on purpose.
    static LinkOptions linkOptions(double timeoutScale = 20.0);

private:
    void serve();

    Emulator& emulator_;
    QTemporaryDir folder_;
    QString portName_;
    int master_ = -1;
    int slave_ = -1;
    std::atomic<int> fragmentSize_ = 0;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};
