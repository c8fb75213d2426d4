#include "app/window/termination_signals.h"

#include "core/base/log.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

/// The read and the write end of a pipe from the handler to the event loop. They stay open until the process ends,
/// since a signal may still come while the window is being destroyed.
std::array<int, 2> wakeUp{-1, -1};
/// Why there is no pipe, if there is none.
int pipeError = 0;

/// Writing to a pipe is one of the few things that a signal handler may do.
void onSignal(int /*signal*/)
{
    const int savedErrno = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(wakeUp[1], &byte, 1);
    errno = savedErrno;
}

void drain(int fd)
{
    std::array<char, 64> bytes{};
    while (::read(fd, bytes.data(), bytes.size()) > 0) {
    }
}

} // namespace

void catchTerminationSignals()
{
    if (wakeUp[0] >= 0)
        return;
    if (::pipe2(wakeUp.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeError = errno; // reported once there is a log to report it in
        return;
    }

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction before = {};
        if (signal == SIGHUP && sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
}

void closeOnTerminationSignals(QWidget& window)
{
    catchTerminationSignals();
    if (wakeUp[0] < 0) {
        logMessage(LogLevel::Warning, QString("SIGTERM and SIGINT will end the program without saving the session: %1")
                                          .arg(QString::fromLocal8Bit(strerror(pipeError))));
        return;
    }
    // A signal that came before is waiting in the pipe, and wakes the loop as soon as it runs.
    auto* notifier = new QSocketNotifier(wakeUp[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        drain(wakeUp[0]);
        if (window.close())
            QApplication::quit();
    });
}
