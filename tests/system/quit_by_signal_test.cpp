#include "core/settings/settings_store.h"
#include "core/settings/stored_profiles.h"
#include "tests/support/printers.h"
#include "tests/support/testbed/testbed.h"
#include "tests/system/desktop.h"
#include "tests/system/program.h"

#include <csignal>

#include <gtest/gtest.h>

namespace {

/// The program's environment, as `Program` makes it, on the testbed without devices.
QProcessEnvironment programEnvironment(const Desktop& desktop)
{
    QProcessEnvironment environment = testbedEnvironment();
    for (const QString& name : environment.keys()) {
        if (name.startsWith("QUARLYN_"))
            environment.remove(name);
    }
    environment.insert(desktop.environment());
    return environment;
}

/// The system ends a program with SIGTERM at logout and shutdown, and a terminal with SIGINT at Ctrl+C.
class QuitBySignal : public testing::TestWithParam<int>
{
protected:
    Desktop desktop;
};

TEST_P(QuitBySignal, SavesWhatWasJustSetAndEndsWell)
{
    ChildProcess program(QUARLYN_PROGRAM, {}, programEnvironment(desktop));
    desktop.click(kMainWindow, "Stimulus");
    desktop.fill("Stimulus", "Start (MHz)", "123");
    desktop.click(kMainWindow, "Files");
    desktop.fill("Files", "File name prefix", "bench7");
    // The program handles its input in order, so once this panel shows it has taken every key typed before.
    desktop.click(kMainWindow, "Calibrate");
    desktop.see("Calibrate", "Open");

    ASSERT_EQ(::kill(pid_t(program.processId()), GetParam()), 0);
    program.awaitEnd();
    const QByteArray errors = program.readAllStandardError();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.constData();
    EXPECT_EQ(program.exitCode(), 0);
    for (const char* report : {"Sanitizer", "runtime error", "QObject::", "QThread"})
        EXPECT_FALSE(errors.contains(report)) << report;

    const SettingsStore store;
    const Settings settings = loadProfile(store, storedActiveProfile(store), "en");
    EXPECT_EQ(settings.startMHz, 123);
    EXPECT_EQ(settings.prefix, "bench7");
}

INSTANTIATE_TEST_SUITE_P(TermAndInt, QuitBySignal, testing::Values(SIGTERM, SIGINT),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

} // namespace
