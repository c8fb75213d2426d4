#include "core/settings/settings_store.h"
#include "core/settings/stored_profiles.h"
#include "tests/support/printers.h"
#include "tests/support/wait.h"
#include "tests/system/desktop.h"
#include "tests/system/program.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>

#include <csignal>
#include <cstring>
#include <optional>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

/// The system ends a program with SIGTERM at logout and shutdown, and a terminal with SIGINT at Ctrl+C and with SIGHUP
/// when it closes.
class QuitBySignal : public testing::TestWithParam<int>
{
protected:
    Desktop desktop;
};

Settings stored()
{
    const SettingsStore store;
    return loadProfile(store, storedActiveProfile(store), "en");
}

/// The process of this test's program: the child that runs it.
QString programProcess()
{
    const QString program = QFileInfo(QUARLYN_PROGRAM).canonicalFilePath();
    const QByteArray parent = "PPid:\t" + QByteArray::number(::getpid()) + '\n';
    for (const QString& process : QDir("/proc").entryList(QDir::Dirs)) {
        QFile status("/proc/" + process + "/status");
        if (process.toInt() > 0 && status.open(QIODevice::ReadOnly) && status.readAll().contains(parent) &&
            QFileInfo("/proc/" + process + "/exe").canonicalFilePath() == program)
            return process;
    }
    return {};
}

/// Whether the program has begun to open its window: it has loaded the library that speaks to the X server.
bool opensItsWindow()
{
    const QString process = programProcess();
    QFile maps("/proc/" + process + "/maps");
    return !process.isEmpty() && maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libqxcb.so");
}

int sessionSaves()
{
    QFile file(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/session.log");
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count(" save: ")) : 0;
}

TEST_P(QuitBySignal, SavesWhatWasJustSetAndEndsWell)
{
    Program program(desktop);
    desktop.click(kMainWindow, "Stimulus");
    desktop.fill("Stimulus", "Start (MHz)", "123");
    desktop.click(kMainWindow, "Files");
    desktop.fill("Files", "File name prefix", "bench7");
    // The program handles its input in order, so once this panel shows it has taken every key typed before.
    desktop.click(kMainWindow, "Calibrate");
    desktop.see("Calibrate", "Open");

    program.signal(GetParam());
    program.expectCleanExit();

    EXPECT_EQ(stored().startMHz, 123);
    EXPECT_EQ(stored().prefix, "bench7");
}

TEST_P(QuitBySignal, EndsWellAndSavesTheSessionWhileItStarts)
{
    Settings earlier = defaultSettings();
    earlier.startMHz = 123;
    earlier.prefix = "bench7";
    {
        SettingsStore store;
        saveActiveProfile(store, Profile::Morva, earlier);
    }

    Program program(desktop);
    // From here on the program is at work, and a logout may come at any moment.
    ASSERT_TRUE(waitUntil([] { return opensItsWindow() || programProcess().isEmpty(); }) && opensItsWindow());
    program.signal(GetParam());
    program.expectCleanExit();

    EXPECT_GE(sessionSaves(), 1);
    EXPECT_EQ(stored().startMHz, 123);
    EXPECT_EQ(stored().prefix, "bench7");
}

/// nohup starts a program with SIGHUP ignored, which it inherits, so that it outlives the terminal that started it.
TEST(StartedByNohup, OutlivesTheTerminalThatStartedIt)
{
    Desktop desktop;
    std::optional<Program> program;
    {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        struct sigaction before = {};
        ASSERT_EQ(sigaction(SIGHUP, &ignore, &before), 0);
        const auto restore = qScopeGuard([&] { sigaction(SIGHUP, &before, nullptr); });
        program.emplace(desktop);
    }
    // Hung up while it starts, and again once it is at work.
    ASSERT_TRUE(waitUntil([] { return opensItsWindow() || programProcess().isEmpty(); }) && opensItsWindow());
    program->signal(SIGHUP);
    desktop.click(kMainWindow, "Stimulus");
    desktop.fill("Stimulus", "Start (MHz)", "123");

    program->signal(SIGHUP);
    // Still at work: it takes what is typed after the hang-up, and ends only when it is told to.
    desktop.click(kMainWindow, "Files");
    desktop.fill("Files", "File name prefix", "bench7");
    desktop.click(kMainWindow, "Calibrate");
    desktop.see("Calibrate", "Open");
    program->quit();

    EXPECT_EQ(stored().startMHz, 123);
    EXPECT_EQ(stored().prefix, "bench7");
}

INSTANTIATE_TEST_SUITE_P(TermIntAndHup, QuitBySignal, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) {
                             return "SIG" + std::string(sigabbrev_np(info.param));
                         });

} // namespace
