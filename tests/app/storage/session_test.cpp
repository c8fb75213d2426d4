/*
 * Checks what outlives a restart of the application: the measurement with its calibration, the
 * window with its floating panels, and the fallback for unusable stored geometry. The tests set up
 * a state through the rig, restart it and compare what the new window reports with values noted
 * before. Stored state is checked or planted through QSettings, and the session log shows what was
 * decided on restoring.
 */
#include "app/calibration/calibration_state.h"
#include "app/storage/profiles.h"
#include "app/storage/session.h"
#include "app/ui/panel_host.h"
#include "app/views/chart_grid.h"
#include "app/views/limits.h"
#include "app/views/markers.h"
#include "app/views/trace_list.h"
#include "app/window/chart_column.h"
#include "tests/support/printers.h"
#include "tests/support/workbench.h"

#include <QAction>
#include <QCheckBox>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>

#include <gmock/gmock.h>

namespace {

struct SessionTest : testing::Test
{
    ChartColumn& column() const { return rig.get<ChartColumn>(); }

    // Gives an empty string when the log cannot be opened, so a missing log fails the contains
    // checks instead of stopping the test.
    static QString sessionLog()
    {
        QFile file(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/session.log");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Has to be declared before the rig, which takes the bench's hardware on construction and is
    // destroyed first.
    Workbench bench;
    WindowRig rig{bench.hardware()};
};

TEST_F(SessionTest, ARestartBringsBackTheMeasurementAsItWas)
{
    bench.rig.setErrorBox(typicalErrors);
    bench.connect(rig, Workbench::kKestelPort);
    rig.setStimulus(400, 470, 51);
    // Reflection coefficients of 1, -1 and 0 are those of an ideal open, short and load. Each
    // network is set before the click, because the sweep awaited around the click measures it.
    for (const auto& [button, gamma] : {std::pair{"Open", 1.0}, {"Short", -1.0}, {"Load", 0.0}}) {
        bench.rig.setNetwork(networks::reflections(gamma));
        rig.awaitSweep([&, button = button] { rig.click("Calibrate", button); });
    }
    rig.click("Calibrate", "Done (apply)");
    bench.rig.setNetwork(networks::asymmetric());
    rig.sweep();
    rig.get<CalibrationState>().setPortExtension({.s11Delay = 1.5e-9});
    // 51 points from 400 to 470 MHz are 1.4 MHz apart, so 442 MHz is exactly point 30 and the
    // limit's 435 MHz point 25, counted from 0.
    rig.get<Markers>().addMarkerAt(442e6);
    rig.get<Limits>().addPoint(LimitSide::Upper, 435e6);
    rig.get<TraceList>().setFormat(0, TraceFormat::Delay);
    rig.get<TraceList>().setScale(0, {.perDiv = 2e-9, .ref = 0, .refPos = 6, .autoScale = false});
    const Settings settings = rig.get<Profiles>().collectSettings();
    const Sweep corrected = rig.get<CalibrationState>().correctedData();

    rig.restart();
    EXPECT_EQ(rig.get<Profiles>().appliedProfile(), Profile::Kestel);
    EXPECT_TRUE(rig.get<Profiles>().collectSettings() == settings);
    EXPECT_EQ(rig.get<TraceList>().traces().first().perDiv, 2e-9);
    bench.connect(rig, Workbench::kKestelPort);
    EXPECT_TRUE(rig.get<CalibrationState>().correctedData() == corrected);
    EXPECT_TRUE(sessionLog().contains(" bytes, 51 pts, 400-470 MHz, geometry "));
    EXPECT_TRUE(sessionLog().contains("restore: VNA profile 0, display layout 1"));
}

TEST_F(SessionTest, ARestartBringsBackTheWindowItsFloatingPanelsAndTheLog)
{
    // On the screen, so that it comes back unchanged. The screen is barely wider than the window can be narrow.
    const QRect available = rig.window().screen()->availableGeometry();
    const QRect placed(available.x(), available.y() + 30, available.width(), 700);
    rig.window().setGeometry(placed);
    rig.get<ChartGrid>().setMaximizedSlot(1);
    rig.action("Show log").trigger();
    column().markersHost().setFloatingGeometry({120, 200}, 430);
    rig.action("Float markers panel").trigger();
    column().markersHost().setTransparency(35);
    const QPoint position = column().markersHost().floatingPosition();

    // The second round shows that a restored state is itself saved again, without drift in
    // position.
    for (int restarts = 0; restarts < 2; ++restarts) {
        rig.restart();
        EXPECT_EQ(rig.window().geometry(), placed);
        EXPECT_EQ(rig.get<ChartGrid>().maximizedSlot(), 1);
        EXPECT_TRUE(column().markersHost().isFloating());
        EXPECT_EQ(column().markersHost().floatingPosition(), position);
        EXPECT_EQ(column().markersHost().transparency(), 35);
        EXPECT_FALSE(column().analysisHost().isFloating());
        EXPECT_TRUE(column().logHost().isVisible());
        EXPECT_TRUE(rig.action("Show log").isChecked());
        EXPECT_TRUE(rig.get<QCheckBox>("showLogCheck").isChecked());
    }
}

TEST_F(SessionTest, NoSaveFollowsThatOfTheClosingWindow)
{
    rig.action("Float log panel").trigger();
    rig.window().close();
    // Closing has docked the panel, so a save made now would store it as docked. Without this
    // difference the check after the restart would prove nothing.
    ASSERT_FALSE(column().logHost().isFloating());
    rig.get<Session>().saveSession();
    rig.restart();
    EXPECT_TRUE(column().logHost().isFloating());
}

TEST_F(SessionTest, AChangeIsSavedWithoutClosing)
{
    rig.get<ChartGrid>().setDisplayLayout(7);
    EXPECT_TRUE(waitUntil([] { return QSettings().value("session/displayLayout").toInt() == 7; }));
}

TEST_F(SessionTest, AnUnusableRectangleGivesTheDefaultWindow)
{
    // The size is two thirds of the area, with the fraction of 693.33 dropped. The left edge 319
    // matches the centre 959 of pixels 0 to 1919 less half the width. Two thirds of 1200 × 800
    // would be 800 × 533, yet 900 × 600 is expected.
    EXPECT_EQ(defaultWindowRect({0, 0, 1920, 1040}), QRect(319, 173, 1280, 693));
    EXPECT_EQ(defaultWindowRect({0, 0, 1200, 800}).size(), QSize(900, 600));

    const QRect available = rig.window().screen()->availableGeometry();
    const QSize expected = defaultWindowRect(available).size();
    // Plants the values inside the restart: written earlier, they would be replaced by what the
    // closing window saves.
    const auto restartWith = [&](const QString& rect, bool maximized) {
        rig.restart([&] {
            QSettings store;
            store.setValue("window/rect", rect);
            store.setValue("window/maximized", maximized);
        });
    };
    // Too narrow, not numeric, and numbers at the end of the int range with a negative width,
    // where adding position and size would overflow.
    for (const char* rect : {"10,10,200,600", "a,b,c,d", "2147483647,0,-5,2147483647"}) {
        restartWith(rect, false);
        EXPECT_EQ(rig.window().size(), expected) << rect;
    }

    // A rectangle as large as the screen is dropped although the maximised state is kept. The next
    // close must therefore store the default rectangle as the one to return to.
    restartWith(rectText(available), true);
    EXPECT_TRUE(rig.window().isMaximized());
    EXPECT_TRUE(sessionLog().contains("restore: ignoring full-screen window/rect " + rectText(available)));
    rig.restart(
        [&] { EXPECT_EQ(QSettings().value("window/rect").toString(), rectText(defaultWindowRect(available))); });
}

} // namespace
