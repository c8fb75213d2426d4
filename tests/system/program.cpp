/*
 * Runs the real program as a child process and checks how it ends. The constructor starts it in an
 * environment built from the testbed's and the desktop's variables. A test then lets it end
 * cleanly, kills it outright, or sets a file size limit and waits for the write that breaks it.
 * Both kinds of killing also clear the serial port locks left behind, found by the process id
 * noted at the start.
 */
#include "tests/system/program.h"

#include "tests/support/testbed/testbed.h"
#include "tests/system/desktop.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <cstdio>

#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

QProcessEnvironment programEnvironment(const Desktop& desktop, const QString& autoConnect)
{
    QProcessEnvironment environment = testbedEnvironment();
    for (const QString& name : environment.keys()) {
        if (name.startsWith("QUARLYN_"))
            environment.remove(name);
    }
    // Goes in after the removal above, so the desktop's own values stay. QUARLYN_AUTOCONNECT is
    // set in every run, if only to an empty value.
    environment.insert(desktop.environment());
    environment.insert("QUARLYN_AUTOCONNECT", autoConnect);
    return environment;
}

/// Where a serial port's lock may be: Qt takes the first of these folders that it may write to.
QStringList lockFolders()
{
    return {"/var/lock", "/etc/locks",        "/var/spool/locks", "/var/spool/uucp", "/tmp",
            "/var/tmp",  "/var/lock/lockdev", "/run/lock",        QDir::tempPath()};
}

} // namespace

Program::Program(const Desktop& desktop, const QStringList& arguments, const QString& autoConnect)
    : desktop_(desktop)
    , process_(QUARLYN_PROGRAM, arguments, programEnvironment(desktop, autoConnect))
    , pid_(process_.processId())
{
}

Program::~Program()
{
    // An exception can leave the test body before gtest has recorded a failure, so unwinding
    // counts as one too.
    if (testing::Test::HasFailure() || std::uncaught_exceptions() > 0)
        std::fprintf(stderr, "The program's standard error:\n%s\n",
                     (errors_ + process_.readAllStandardError()).constData());
}

void Program::quit()
{
    desktop_.click(kMainWindow, "☰");
    desktop_.press({"f", "q"});
    expectCleanExit();
}

void Program::expectCleanExit()
{
    process_.awaitEnd();
    // Reading empties the process's buffer, so the text is kept for the search below and for the
    // destructor.
    errors_ += process_.readAllStandardError();
    EXPECT_EQ(process_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process_.exitCode(), 0);
    for (const char* report : {"Sanitizer", "runtime error", "QObject::", "QThread"})
        EXPECT_FALSE(errors_.contains(report)) << report;
}

void Program::kill()
{
    process_.kill();
    process_.awaitEnd();
    EXPECT_EQ(process_.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(process_.exitCode(), SIGKILL);
    removeItsLocks();
}

void Program::signal(int number)
{
    ASSERT_EQ(::kill(pid_t(pid_), number), 0);
}

void Program::killWhenAFileReaches(qint64 bytes)
{
    // Soft and hard limit are the same, so a program without privileges cannot raise it again.
    const rlimit limit{rlim_t(bytes), rlim_t(bytes)};
    require(prlimit(pid_t(process_.processId()), RLIMIT_FSIZE, &limit, nullptr) == 0, "Cannot limit the file size");
}

void Program::expectKilledWhileWriting()
{
    process_.awaitEnd();
    EXPECT_EQ(process_.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(process_.exitCode(), SIGXFSZ);
    removeItsLocks();
}

void Program::removeItsLocks() const
{
    // A lock file's first lines are the process id and the program's name.
    const QByteArray owner = QByteArray::number(pid_) + "\nquarlyn\n";
    for (const QString& folder : lockFolders()) {
        for (const QFileInfo& lock : QDir(folder).entryInfoList({"LCK..*"}, QDir::Files | QDir::Hidden)) {
            QFile file(lock.filePath());
            // The line break after the id is part of the comparison: run 412 looks for
            // "412\nquarlyn\n", which the lock of process 4123 does not begin with.
            if (file.open(QIODevice::ReadOnly) && file.read(owner.size()) == owner)
                file.remove();
        }
    }
}
