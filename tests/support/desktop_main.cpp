#include "tests/support/scratch_home.h"
#include "tests/support/test_run.h"

#include <QByteArray>
#include <QList>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

/// A server process that dies with the tests, even when they crash. Made before the application object, which the
/// display must be known to.
class Server
{
public:
    explicit Server(QList<QByteArray> command)
    {
        int pipe[2];
        if (::pipe(pipe) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            dup2(pipe[1], STDOUT_FILENO);
            close(pipe[0]);
            close(pipe[1]);
            std::vector<char*> arguments;
            for (QByteArray& argument : command)
                arguments.push_back(argument.data());
            arguments.push_back(nullptr);
            execvp(arguments[0], arguments.data());
            _exit(127);
        }
        close(pipe[1]);
        output_ = fdopen(pipe[0], "r");
    }
    ~Server()
    {
        if (output_)
            std::fclose(output_);
        if (pid_ > 0)
            stop();
    }
    /// A server that is busy when the signal comes may miss it, so it is sent again until the server has gone, and
    /// after some seconds it is killed.
    void stop()
    {
        constexpr int kTermRounds = 50;
        constexpr auto kRound = std::chrono::milliseconds(100);
        for (int round = 0; round < kTermRounds; ++round) {
            kill(pid_, SIGTERM);
            kill(pid_, SIGCONT); // a stopped process would take the signal only once continued
            if (waitpid(pid_, nullptr, WNOHANG) == pid_)
                return;
            std::this_thread::sleep_for(kRound);
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }

    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    /// The next line that it writes; none when it ends first.
    std::optional<QByteArray> awaitLine()
    {
        char line[256];
        if (!output_ || !std::fgets(line, sizeof line, output_))
            return std::nullopt;
        return QByteArray(line).trimmed();
    }

private:
    pid_t pid_ = -1;
    std::FILE* output_ = nullptr;
};

} // namespace

/// Runs the tests on an X server of their own, with a window manager that frames, places and stacks their windows as a
/// user's desktop does.
int main(int argc, char** argv)
{
    // The servers too: the window manager reads its settings from the home folder and writes its log there.
    ScratchHome home("xcb");
    Server display({"Xvfb", "-displayfd", "1", "-screen", "0", "1600x1000x24", "-nolisten", "tcp", "-noreset"});
    const QByteArray number = display.awaitLine().value_or(QByteArray());
    if (number.isEmpty()) {
        std::fputs("Cannot start Xvfb\n", stderr);
        return 1;
    }
    qputenv("DISPLAY", ':' + number);
    Server windowManager({"openbox", "--sm-disable", "--startup", "echo ready"});
    for (std::optional<QByteArray> line = windowManager.awaitLine(); line != "ready";
         line = windowManager.awaitLine()) {
        if (!line) {
            std::fputs("Cannot start openbox\n", stderr);
            return 1;
        }
    }
    // The machine's own desktop settings must not lend their scale, and there is no session bus to ask for them.
    qputenv("QT_QPA_PLATFORMTHEME", "generic");
    qputenv("QT_SCALE_FACTOR", "1");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    return runAllTests(argc, argv, home);
}
