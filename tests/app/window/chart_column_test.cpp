/*
 * Checks how the two read-outs and the log share the chart column when they are filled, floated,
 * closed or hidden. The fixture holds one window and references to the three panel hosts. Each
 * test works the same buttons, menu entries and shortcuts as a user and then reads visibility,
 * sizes and check marks, waiting where the layout settles later.
 */
#include "app/ui/panel_host.h"
#include "app/window/chart_column.h"
#include "tests/support/window_rig.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMainWindow>
#include <QtTest/qtestkeyboard.h>

#include <gtest/gtest.h>

namespace {

class ReadOuts : public testing::Test
{
protected:
    // The button is a toggle: the first press fills the area with this panel, the second restores
    // the split.
    void pressFill(const PanelHost& host) const { rig.click(WindowRig::button(host, "▣")); }

    // The references below are taken from the rig, so it must be declared before them.
    WindowRig rig;
    PanelHost& markers = rig.get<ChartColumn>().markersHost();
    PanelHost& analysis = rig.get<ChartColumn>().analysisHost();
    PanelHost& log = rig.get<ChartColumn>().logHost();
};

} // namespace

TEST_F(ReadOuts, FillTheAreaAndReturnToThreeToTwo)
{
    auto& split = rig.get<QSplitter>("readoutSplit");
    // Starting from 1:4 shows that the restore goes to 3:2 and not back to the sizes before the
    // fill. A split 1000 pixels wide must end near 600.
    split.setSizes({200, 800});

    pressFill(markers);
    EXPECT_FALSE(analysis.isVisible());
    EXPECT_EQ(WindowRig::button(markers, "▣").toolTip(), "Restore the readout split");

    pressFill(markers);
    EXPECT_TRUE(analysis.isVisible());
    EXPECT_NEAR(split.sizes()[0], split.width() * 0.6, 5);
}

TEST_F(ReadOuts, AHiddenOneCanBeFloatedAndAFloatingOneIsNotHidden)
{
    pressFill(analysis);
    EXPECT_FALSE(markers.isVisible());
    rig.action("Float markers panel").trigger();
    EXPECT_TRUE(markers.isVisible() && markers.isFloating());

    // Filling and restoring the docked panel must leave the floating one alone.
    pressFill(analysis);
    pressFill(analysis);
    EXPECT_TRUE(markers.isVisible());

    rig.action("Float markers panel").trigger();
    EXPECT_TRUE(markers.isVisible() && !markers.isFloating());
}

TEST_F(ReadOuts, LeaveTheirAreaToTheChartsWhileBothFloat)
{
    const QWidget* charts = rig.get<ChartColumn>().widget(0);
    const int height = charts->height();

    markers.setFloating(true);
    analysis.setFloating(true);
    // The layout follows the floating later, so the height is polled.
    EXPECT_TRUE(waitUntil([&] { return charts->height() == rig.get<ChartColumn>().height(); }));

    analysis.setFloating(false);
    EXPECT_TRUE(analysis.isVisible());
    EXPECT_TRUE(waitUntil([&] { return charts->height() == height; }));
}

TEST_F(ReadOuts, AreNotLostWhenTheWindowManagerClosesThem)
{
    analysis.setFloating(true);
    analysis.close();
    // A closed read-out docks again, whereas the log below is really hidden and its menu entry
    // cleared.
    EXPECT_TRUE(waitUntil([&] { return analysis.isVisible() && !analysis.isFloating(); }));

    rig.action("Show log").trigger();
    log.setFloating(true);
    log.close();
    EXPECT_FALSE(log.isVisible() || rig.action("Show log").isChecked());
}

TEST_F(ReadOuts, TheLogsTwoSwitchesAreIndependentButItsOwnButtonClearsBoth)
{
    QAction& entry = rig.action("Show log");
    auto& box = rig.get<QCheckBox>("showLogCheck");
    EXPECT_FALSE(log.isVisible());

    entry.trigger();
    EXPECT_TRUE(log.isVisible());
    EXPECT_FALSE(box.isChecked());

    rig.click(box);
    // Both switches are on at this point, so the test shows that the button clears the two
    // together.
    rig.click(WindowRig::button(log, "Hide this panel"));
    EXPECT_FALSE(log.isVisible() || entry.isChecked() || box.isChecked());

    rig.click(box);
    EXPECT_TRUE(log.isVisible());
    EXPECT_FALSE(entry.isChecked());
}

TEST_F(ReadOuts, CtrlLTogglesTheLogAlsoWithoutTheMenuButton)
{
    // At this width the header drops its menu button, so the shortcut has to work without a
    // visible owner. The window must also be active before keys are sent.
    rig.window().setFixedWidth(200);
    rig.window().activateWindow();
    ASSERT_TRUE(waitUntil([&] {
        return !rig.get<QWidget>("headerMenuBtn").isVisible() && QApplication::activeWindow() == &rig.window();
    }));

    QTest::keyClick(&rig.window(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(log.isVisible());
    QTest::keyClick(&rig.window(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_FALSE(log.isVisible());
}
