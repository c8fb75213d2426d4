/*
 * Runs helper programs for the system tests and turns each failure into an exception that carries
 * the program's name. The constructor returns once the process has started; a caller then reads a
 * line from it, awaits its end or collects its output.
 */
#include "tests/system/child_process.h"

#include "tests/support/wait.h"

#include <csignal>
#include <stdexcept>

#include <sys/prctl.h>
#include <sys/resource.h>

void require(bool condition, const QString& problem)
{
    if (!condition)
        throw std::runtime_error(problem.toStdString());
}

QProcessEnvironment toolEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("LD_PRELOAD");
    return environment;
}

ChildProcess::ChildProcess(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    setProcessEnvironment(environment);
    setChildProcessModifier([] {
        // Runs in the child before the program is loaded. The kernel then kills the child when its
        // parent dies, even if no destructor runs.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Zero for both limits, so a crashing child leaves no core file.
        const rlimit none{};
        setrlimit(RLIMIT_CORE, &none);
    });
    start(program, arguments);
    require(waitForStarted(-1), "Cannot start " + program);
}

ChildProcess::~ChildProcess()
{
    terminate();
    waitForFinished();
}

QString ChildProcess::awaitLine()
{
    // The second check tells a line from an end without one; a process that printed a line and
    // then ended still counts as having answered.
    const bool answered = waitUntil([this] { return canReadLine() || state() == NotRunning; }) && canReadLine();
    require(answered, program() + " is not ready: " + readAllStandardError());
    return readLine().trimmed();
}

void ChildProcess::awaitEnd()
{
    require(waitUntil([this] { return state() == NotRunning; }), program() + " does not end");
}

QString ChildProcess::result()
{
    awaitEnd();
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    require(exitStatus() == NormalExit && exitCode() == 0,
            QString("%1 %2 failed: %3").arg(program(), arguments().join(' '), readAllStandardError()));
    return readAllStandardOutput();
}
