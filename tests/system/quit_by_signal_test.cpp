#include "core/settings/settings_store.h"
#include "core/settings/stored_profiles.h"
#include "tests/support/printers.h"
#include "tests/system/desktop.h"
#include "tests/system/program.h"

#include <csignal>

#include <gtest/gtest.h>

namespace {

/// The system ends a program with SIGTERM at logout and shutdown, and a terminal with SIGINT at Ctrl+C.
class QuitBySignal : public testing::TestWithParam<int>
{
protected:
    Desktop desktop;
};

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
