#include "tests/support/pty_host.h"

#include "tests/support/emulator.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <chrono>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A paced emulator hands out a piece each millisecond.
constexpr int kPollMs = 1;
constexpr std::chrono::microseconds kFragmentPause(20);

std::mutex pluggedMutex;
QStringList pluggedPorts;

} // namespace

PtyHost::PtyHost(Emulator& emulator)
    : PtyHost(emulator, {})
{
}

PtyHost::PtyHost(Emulator& emulator, const QString& portName)
    : emulator_(emulator)
    , master_(posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC))
{
    std::array<char, 64> path{};
    if (master_ < 0 || unlockpt(master_) != 0 || ptsname_r(master_, path.data(), path.size()) != 0)
        qFatal("Cannot create a pseudo-terminal: %s", qPrintable(qt_error_string()));

    // The system gives a terminal's number to the next process as soon as it is unplugged, while Qt's lock file for
    // that name may live on. A link of our own names this terminal and no other.
    portName_ = portName.isEmpty() ? folder_.filePath("tty") : portName;
    if (!folder_.isValid() || !QFile::link(QString::fromLatin1(path.data()), portName_))
        qFatal("Cannot link to the pseudo-terminal at %s", qPrintable(portName_));

    // Holding the far end open keeps the terminal alive, and raw, while the program closes and reopens the port.
    slave_ = open(path.data(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings{};
    tcgetattr(slave_, &settings);
    cfmakeraw(&settings);
    tcsetattr(slave_, TCSANOW, &settings);

    thread_ = std::thread([this] { serve(); });
    const std::lock_guard guard(pluggedMutex);
    pluggedPorts.append(portName_);
}

PtyHost::~PtyHost()
{
    unplug();
}

void PtyHost::unplug()
{
    if (stop_.exchange(true))
        return;
    thread_.join();
    const std::lock_guard guard(pluggedMutex);
    pluggedPorts.removeOne(portName_);
    QFile::remove(portName_);
    folder_.remove();
    close(slave_);
    close(master_);
}

LinkOptions PtyHost::linkOptions(double timeoutScale)
{
    const auto list = [] {
        const std::lock_guard guard(pluggedMutex);
        return pluggedPorts;
    };
    return {.listSerialPorts = list, .timeoutScale = timeoutScale};
}

void PtyHost::serve()
{
    QByteArray pending;
    std::array<char, 4096> buffer{};
    while (!stop_) {
        if (pending.isEmpty())
            pending = emulator_.poll();

        pollfd event{master_, static_cast<short>(pending.isEmpty() ? POLLIN : POLLIN | POLLOUT), 0};
        if (::poll(&event, 1, kPollMs) <= 0)
            continue;

        if (const ssize_t count = read(master_, buffer.data(), buffer.size()); count > 0)
            pending.append(emulator_.exchange(QByteArray(buffer.data(), count)));

        const qsizetype fragment = fragmentSize_;
        const qsizetype size = fragment > 0 ? std::min(fragment, pending.size()) : pending.size();
        if (const ssize_t count = size > 0 ? write(master_, pending.constData(), size) : 0; count > 0) {
            pending.remove(0, count);
            if (fragment > 0)
                std::this_thread::sleep_for(kFragmentPause);
        }
    }
}
