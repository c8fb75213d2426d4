#pragma once

#include "tests/system/child_process.h"

class Desktop;

/// The title of the main window.
inline constexpr char kMainWindow[] = "Quarlyn";

/// One run of the real program, with the test's home folder and the testbed's devices.
class Program
{
public:
    /// `autoConnect` is the value of QUARLYN_AUTOCONNECT.
    explicit Program(const Desktop& desktop, const QStringList& arguments = {}, const QString& autoConnect = {});
    /// Prints the program's standard error if the test has failed.
    ~Program();
    Q_DISABLE_COPY_MOVE(Program)

    /// Chooses Quit in the menu, and expects a clean exit.
    void quit();
    /// Waits for the end, which must come with status 0 and without a sanitizer's report.
    void expectCleanExit();

    /// Ends it at once, as the system does to a program that hangs: it stores nothing more.
    void kill();
    /// Asks it to end, as the system does at logout (SIGTERM) or a terminal at Ctrl+C (SIGINT).
    void signal(int number);

    /// From now on the system kills the program in the very write that would take any file beyond `bytes`.
    void killWhenAFileReaches(qint64 bytes);
    /// Waits for that death.
    void expectKilledWhileWriting();

private:
    /// A killed program leaves the lock files of the serial ports that it had open, which would pile up in the
    /// system's lock folder. Removes those that name this run, and no other process's.
    void removeItsLocks() const;

    const Desktop& desktop_;
    ChildProcess process_;
    const qint64 pid_;
    QByteArray errors_;
};
