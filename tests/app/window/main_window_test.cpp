/*
 * Drives the main window through WindowRig, with a simulator, a demo device or an emulated one
 * behind it. Actions and clicks go in as a user would give them, and the results are read from the
 * services and widgets that rig.get returns. Prompts are answered from lists filled beforehand,
 * and rig.restart() shows what outlives a close.
 */
#include "app/charts/chart_pane.h"
#include "app/ui/panel_host.h"
#include "app/views/chart_grid.h"
#include "app/window/main_window.h"
#include "app/window/start_up.h"
#include "tests/support/kestel_emulator.h"
#include "tests/support/measurement_rig.h"
#include "tests/support/printers.h"
#include "tests/support/pty_host.h"
#include "tests/support/window_rig.h"

#include <QAction>
#include <QApplication>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>

#include <gmock/gmock.h>

namespace {

void startWith(const WindowRig& rig, const QStringList& arguments)
{
    // This only queues the requests, so a caller must let events run afterwards, through
    // awaitSweep or sendPostedEvents.
    queueStartRequests(static_cast<MainWindow&>(rig.window()), arguments);
}

} // namespace

TEST(StartUp, AProfileNamesItsOwnStoreAndTheIconHasSevenSizes)
{
    qputenv("QUARLYN_PROFILE", "lab");
    setApplicationIdentity();
    EXPECT_TRUE(QSettings().fileName().endsWith("/Orvane/Quarlyn-lab.conf"));
    qputenv("QUARLYN_PROFILE", "");
    setApplicationIdentity();
    EXPECT_TRUE(QSettings().fileName().endsWith("/Orvane/Quarlyn.conf"));

    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QImage image = QApplication::windowIcon().pixmap(size).toImage();
        // QIcon may hand out a smaller pixmap than asked for but never a larger one, so this fails
        // when the icon has nothing that big.
        EXPECT_EQ(image.size(), QSize(size, size));
        EXPECT_EQ(image.pixelColor(size / 2, size / 2).alpha(), 255);
    }
}

TEST(StartUp, SimSweepsOnceAndRunKeepsSweeping)
{
    WindowRig rig;
    // "--running" begins like "--run" but must not start continuous sweeping.
    rig.awaitSweep([&] { startWith(rig, {"quarlyn", "--sim", "--running"}); });
    EXPECT_TRUE(rig.get<DeviceService>().isSimulator());
    EXPECT_FALSE(rig.get<SweepControl>().continuous());

    rig.restart();
    rig.awaitSweep([&] { startWith(rig, {"quarlyn", "--run", "--sim"}); });
    EXPECT_TRUE(rig.get<SweepControl>().continuous());
}

TEST(StartUp, AutoConnectIsTriedOnlyWhenItNamesSomething)
{
    // Declared before the rig, so the variable is removed after the window has gone, however the
    // test ends.
    const auto unset = qScopeGuard([] { qunsetenv("QUARLYN_AUTOCONNECT"); });
    const WindowRig rig;
    for (const char* value : {"  ", "ttyACM9"}) {
        qputenv("QUARLYN_AUTOCONNECT", value);
        startWith(rig, {});
        // Delivers the queued request before the variable changes again and before the log is
        // read.
        QCoreApplication::sendPostedEvents();
    }
    // Exactly one warning: the blank value must log nothing, and "ttyACM9" must match no port on
    // the machine that runs the test.
    EXPECT_THAT(rig.log(LogLevel::Warning), testing::ElementsAre("QUARLYN_AUTOCONNECT: no matching port"));
}

TEST(MainWindow, TheMenuSavesEachFormatAndDisconnects)
{
    WindowRig rig;
    rig.connectSimulator();
    const QTemporaryDir folder;
    // A Touchstone line holds the frequency and two numbers for each parameter: 1 + 2 = 3 for one
    // port, 1 + 4 * 2 = 9 for two. The count also names the file, so the three must differ.
    for (const auto& [entry, lastLineFields] :
         {std::pair("Save S1P...", 3), std::pair("Save S2P...", 9), std::pair("Save CSV...", 5)}) {
        QFile file(folder.filePath(QString::number(lastLineFields) + ".txt"));
        rig.prompts.paths = {file.fileName()};
        rig.action(entry).trigger();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << entry;
        // Trimming drops the final line break, which would otherwise leave an empty last line.
        // Commas turned into spaces let one split count the fields of all three formats.
        const QByteArray lastLine = file.readAll().trimmed().split('\n').last().replace(',', ' ').simplified();
        EXPECT_EQ(lastLine.split(' ').size(), lastLineFields) << entry;
    }

    rig.action("Connect / Disconnect").trigger();
    EXPECT_FALSE(rig.get<SweepControl>().deviceConnected());
}

TEST(MainWindow, ALogarithmicSweepTicksTheAxisEntryWhichSwitchesItBack)
{
    const WindowRig rig;
    QAction& entry = rig.action("Logarithmic frequency axis");
    rig.get<Stimulus>().setMode(SweepMode::Logarithmic);
    EXPECT_TRUE(entry.isChecked());
    entry.trigger();
    EXPECT_FALSE(rig.get<DisplayOptions>().logX());
}

TEST(MainWindow, QuitLeavesNoWindowBehindAndTheFloatingPanelsReturn)
{
    WindowRig rig;
    rig.connectSimulator();
    rig.clickInHeader("Run");
    rig.action("Float markers panel").trigger();
    rig.action("Show log").trigger();
    // Called for its effect: it opens the panel, so that one more window is up when the program
    // quits.
    rig.panel("Stimulus");
    auto& pane = rig.get<ChartPane>();
    rig.click(WindowRig::button(pane, "⛶"));
    ASSERT_TRUE(pane.isFullScreen());

    rig.action("&Quit").trigger();
    for (const QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->isVisible()) << window->metaObject()->className();

    rig.restart(); // closes a second time, with the panels docked
    const auto& column = rig.get<ChartColumn>();
    // The first close found the markers panel floating and the log shown. The second finds them
    // docked and must not store that over the first.
    EXPECT_TRUE(column.markersHost().isFloating());
    EXPECT_TRUE(column.logHost().isVisible());
    EXPECT_TRUE(rig.action("Show log").isChecked());
}

TEST(MainWindow, AResetDocksThePanelsAndHidesTheLog)
{
    WindowRig rig;
    rig.action("Show log").trigger();
    rig.action("Float log panel").trigger();
    rig.get<ChartGrid>().setMaximizedSlot(1);

    rig.prompts.confirmations = {true};
    rig.click("Files", "Reset all settings");
    const PanelHost& log = rig.get<ChartColumn>().logHost();
    EXPECT_FALSE(log.isFloating() || log.isVisible() || rig.action("Show log").isChecked());
    EXPECT_EQ(rig.get<ChartGrid>().maximizedSlot(), -1);
}

TEST(MainWindow, ADeviceNeverCutsTheProfileOfTheFamilyBefore)
{
    // Each object uses the one before it, and destruction runs backwards, so the window goes
    // before the device it talks to.
    MeasurementRig bench;
    KestelEmulator kestel(bench);
    const PtyHost host(kestel);
    const WindowRig rig(pluggedIn(host));
    rig.connectDemo();
    rig.setStimulus(1000, 3000, 801);
    rig.clickInHeader("Disconnect");

    rig.connectDevice();
    // The device allows fewer points than the 801 set above. Its cut must hold only while it is
    // connected: back on the demo, 801 points and the 3000 MHz stop must return.
    EXPECT_LE(rig.get<Stimulus>().points(), 101);
    rig.connectDemo();
    EXPECT_EQ(rig.get<Stimulus>().points(), 801);
    EXPECT_EQ(rig.get<Stimulus>().stopMHz(), 3000);
}
