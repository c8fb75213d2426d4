/*
 * Tests how the chart grid arranges its panes, replaces them and keeps them supplied. Settings,
 * traces, options and sweeps flow from the features into each pane's inputs(), and edits come back
 * as signals from a pane, go through the features and reach the other panes. Panes may be created
 * late, covered by a maximised one or shown full screen as windows of their own, and in each case
 * they have to end up with current data. The fixture provides the features and helpers such as
 * pane(), choose() and pressTool().
 */
#include "app/charts/plot_frame.h"
#include "app/ui/translate.h"
#include "app/views/chart_layouts.h"
#include "tests/app/views/display_bench.h"
#include "tests/support/wait.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolButton>

namespace {

using ChartGridTest = DisplayTest;
// The number of the layout listed as "Four charts (2x2)".
constexpr int kFourCharts = 7;

/// Which pane lies in each quarter of the grid, row by row: "1122" is C1 above C2.
QString quarters(const ChartGrid& charts)
{
    // Pending layout events have to run first, or the panes would still have their old geometry.
    QCoreApplication::processEvents();
    QString found;
    // The points probed lie at 1/4 and 3/4 of the width and height. A gap between panes leaves a
    // digit out and an overlap adds one, so both change the expected four digits.
    for (const QPoint quarter : {QPoint(1, 1), QPoint(3, 1), QPoint(1, 3), QPoint(3, 3)}) {
        for (const ChartPane* pane : charts.shownPanes()) {
            if (pane->geometry().contains(charts.width() * quarter.x() / 4, charts.height() * quarter.y() / 4))
                found += QString::number(pane->slot() + 1);
        }
    }
    return found;
}

TEST_F(ChartGridTest, EachLayoutPlacesItsCharts)
{
    const QList<std::pair<QString, QString>> cases{
        {"Four charts (2x2)", "1234"},
        {"Single chart", "1111"},
        {"Left-right", "1212"},
        {"Top-bottom", "1122"},
        {"Two on top, one below", "1233"},
        {"One on top, two below", "1123"},
        {"Two on the left, one on the right", "1323"},
        {"One on the left, two on the right", "1213"},
    };
    for (const auto& [name, expected] : cases) {
        choose("layoutCombo", name);
        EXPECT_EQ(quarters(charts), expected) << qPrintable(name);
    }
    // Rectangles come in slot order, here two on the left and one on the right. The heights agree:
    // 6.5 + a gap of 2 + 6.5 = 15, the height of the single chart.
    EXPECT_EQ(chartLayout(5).planRects(), QList<QRectF>({{0.5, 0.5, 9, 6.5}, {0.5, 9, 9, 6.5}, {12.5, 0.5, 9, 15}}));
    EXPECT_EQ(chartLayout(2).planRects(), QList<QRectF>({{0.5, 0.5, 21, 6.5}, {0.5, 9, 21, 6.5}}));
}

TEST_F(ChartGridTest, PanesAreReplacedOnlyWhenAChartChangesItsKind)
{
    // A QPointer turns null when its pane is deleted, so it shows both that the pane is kept and,
    // later, that it is gone.
    const QPointer first(&pane(0));
    traces.setColor(0, Qt::red);
    choose("traceFormatCombo", "PHASE", 1);
    EXPECT_EQ(&pane(0), first);
    EXPECT_EQ(pane(0).inputs().traces.first().fmt, TraceFormat::Phase);

    // Chart 1 now holds a Smith trace beside its rectangular ones. That is another kind of chart,
    // so its pane is rebuilt, unlike after the change of colour or to PHASE.
    choose("traceFormatCombo", "SMITH", 1);
    EXPECT_EQ(charts.chartKind(0), ChartKind::RectangularSmith);
    EXPECT_EQ(panel.findChild<QLabel*>("dimLabel")->text(), "Chart 1: rectangular + Smith  ·  Chart 2: Smith");
    // The old pane may still exist when choose() returns, so its deletion is awaited.
    EXPECT_TRUE(waitUntil([&] { return first.isNull(); }));

    // Trace 3 was what made chart 2 a Smith chart. Without it the chart falls back to rectangular,
    // until trace 6 moves in.
    choose("traceChartCombo", "Off", 3);
    EXPECT_EQ(pane(1).kind(), ChartPane::Kind::Rectangular);
    choose("traceChartCombo", "C2", 6);
    EXPECT_EQ(pane(1).kind(), ChartPane::Kind::Smith);
    EXPECT_EQ(pane(1).inputs().traces.first().number, 6);
}

TEST_F(ChartGridTest, NewPanesGetEverythingEvenWhileSweepingContinuously)
{
    Settings settings = defaultSettings();
    settings.logX = settings.smithAdmittance = settings.limitEnabled = true;
    settings.smithReadout = SmithReadout::GjB;
    settings.limitUpper = {{150e6, -10}};
    apply(settings);
    EXPECT_FALSE(pane(0).inputs().limits.enabled) << "nothing has been tested yet";
    sweep();
    memories.storeMemory(2);
    options.setTimeDomain({.maxDistance = 5});
    // Holding the continuous sweep at its start keeps lastSweep() at the finished one, so the new
    // panes cannot simply wait for the next result.
    script.holdAtPoint = 0;
    sweeps.toggleContinuous(true);

    // This brings in panes that did not exist when the settings, the memory and the sweep arrived,
    // so they have to be filled from the current state.
    charts.setDisplayLayout(kFourCharts);

    for (const ChartPane* each : charts.panes()) {
        const PaneInputs& inputs = each->inputs();
        EXPECT_EQ(inputs.points, sweeps.lastSweep());
        EXPECT_EQ(inputs.memories.value(2), sweeps.lastSweep());
        EXPECT_EQ(inputs.rangeMHz, AxisRange(100, 200));
        // Point 50 is the middle of the 101 points, at 150 MHz.
        EXPECT_EQ(inputs.markers.all, QList<PaneMarker>({{1, 50, false}}));
        EXPECT_EQ(inputs.limits, PaneLimits(true, 1, settings.limitUpper, {}, {false, 101}));
        EXPECT_EQ(inputs.smithReadout, SmithReadout::GjB);
        EXPECT_TRUE(inputs.logX && inputs.smithAdmittance);
        // The distance limit is passed on to panes that are not Smith charts, and the others keep
        // 0.
        EXPECT_EQ(inputs.timeDomain.maxDistance, each->kind() == ChartPane::Kind::Smith ? 0 : 5);
    }
}

TEST_F(ChartGridTest, MaximisingCoversTheOthersAndRestoringBringsThemUpToDate)
{
    charts.setDisplayLayout(kFourCharts);
    sweep();
    // The tool sits on slot 2, which quarters() reports as 3.
    pressTool(2, "▣");
    EXPECT_EQ(quarters(charts), "3333");
    sweep();
    // Covered panes are not updated, so pane 0 still has the earlier sweep until restoring
    // refreshes it.
    EXPECT_NE(pane(0).inputs().points, sweeps.lastSweep());

    pressTool(2, "❐");
    EXPECT_EQ(quarters(charts), "1234");
    EXPECT_EQ(pane(0).inputs().points, sweeps.lastSweep());

    charts.setMaximizedSlot(2);
    // The two-chart layout has no slot 2, so the maximised state has to be dropped with it.
    charts.setDisplayLayout(1);
    EXPECT_EQ(charts.maximizedSlot(), -1);
    EXPECT_EQ(quarters(charts), "1212");
}

TEST_F(ChartGridTest, AFullScreenPaneFollowsDataAndLanguage)
{
    pressTool(0, "⛶");
    ASSERT_TRUE(pane(0).isFullScreen());
    EXPECT_EQ(pane(0).windowTitle(), "Quarlyn chart");
    sweep();
    EXPECT_EQ(pane(0).inputs().points, sweeps.lastSweep());

    // The pane is a separate window now, yet retranslating the main window still has to reach it.
    setLanguage(languageFromCode("zh"));
    retranslateWidgets(&window);
    const QString tip = translate("Save chart as PNG");
    // If the text had no translation, the check below would pass without proving anything.
    ASSERT_NE(tip, "Save chart as PNG");
    EXPECT_THAT(pane(0).findChildren<QToolButton*>(), testing::Contains(testing::Property(&QWidget::toolTip, tip)));

    // While one pane is full screen, the tool on another one maximises nothing.
    pressTool(1, "▣");
    EXPECT_EQ(charts.maximizedSlot(), -1);
}

TEST_F(ChartGridTest, EveryWayOutOfFullScreenPutsThePaneBack)
{
    // The ways are its own tool, the tool of the other pane, closing the window, choosing a
    // layout, even the current one, and Escape.
    const QList<std::function<void()>> ways{
        [&] { pressTool(0, "⛶"); },
        [&] { pressTool(1, "⛶"); },
        [&] { pane(0).close(); },
        [&] { charts.setDisplayLayout(1); },
        [&] {
            // The key is sent only once the pane is the active window, because activation may take
            // a while.
            pane(0).activateWindow();
            ASSERT_TRUE(waitUntil([&] { return pane(0).isActiveWindow(); }));
            QTest::keyClick(&pane(0), Qt::Key_Escape);
        },
    };
    for (const auto& leave : ways) {
        pressTool(0, "⛶");
        ASSERT_TRUE(pane(0).isWindow());
        leave();
        EXPECT_EQ(quarters(charts), "1212");
        EXPECT_FALSE(pane(0).isWindow() || pane(1).isWindow());
    }
}

TEST_F(ChartGridTest, EditsOnAPaneReachTheFeaturesAndTheOtherPanes)
{
    sweep();
    // The signal counts traces from 1 and activeTrace() from 0, so 4 becomes 3. The axis follows
    // the active trace: 2 per division now, and 10 again once another trace is selected.
    emit pane(0).scaleChanged(4, false, 2, -3);
    EXPECT_EQ(traces.activeTrace(), 3);
    EXPECT_EQ(traces.active().scale(), TraceScale(2, -3, 11, false));
    EXPECT_EQ(frame(0).leftScale.perDiv, 2);
    emit pane(0).activeTraceSelected(1);
    EXPECT_EQ(frame(0).leftScale.perDiv, 10);

    pressTool(1, "Y");
    emit pane(1).smithReadoutChanged(SmithReadout::ReIm);
    EXPECT_TRUE(pane(0).inputs().smithAdmittance);
    EXPECT_EQ(pane(0).inputs().smithReadout, SmithReadout::ReIm);

    // The signals build on each other: the first selects the marker, and the other two move it to
    // point 7 and then 9, where the other pane has to show it.
    emit pane(0).markerPointSelected(2);
    emit pane(0).markerRequested(7);
    emit pane(0).markerDragged(9);
    EXPECT_EQ(pane(1).inputs().markers.activeIndex(101), 9);
    EXPECT_EQ(pane(1).inputs().markers.active, 2);
}

TEST_F(ChartGridTest, SettingsComeBackAsTheyWereApplied)
{
    Settings settings = defaultSettings(Profile::Sabrel);
    settings.layout = kFourCharts;
    settings.traces[4].chart = settings.traces[5].chart = 3;
    settings.slotArr = {ChartKind::Rectangular, ChartKind::Rectangular, ChartKind::Rectangular, ChartKind::Smith};
    settings.logX = true;
    // The device goes meanwhile, so that the traces are checked against the layout once more.
    connectDevice();
    traces.followDevice();
    disconnectDevice();
    // This memory is not part of the settings, and applying them has to clear it, hence the −1
    // below.
    traces.setMemory(0, 1);

    apply(settings);

    // The fields checked are blanked first, so the comparison holds only if the three owners write
    // them all back. The remaining fields come from the copy.
    Settings collected = settings;
    collected.traces = {};
    collected.slotArr = {};
    collected.layout = 0;
    collected.logX = false;
    for (const SettingsOwner* owner : std::initializer_list<SettingsOwner*>{&traces, &options, &charts})
        owner->collectSettings(collected);
    EXPECT_TRUE(collected == settings);
    EXPECT_EQ(traces.traces()[0].memory, -1);
    EXPECT_EQ(chosen("layoutCombo"), "Four charts (2x2)");
}

TEST_F(ChartGridTest, WildSettingsEndInADrawableState)
{
    // A connected device and real data make the painting below go through the traces.
    sweep();
    Settings settings = defaultSettings();
    settings.layout = 12;
    settings.slotArr.fill(ChartKind(77));
    settings.smithReadout = SmithReadout(-3);
    // Each trace is wrong in its own way: unknown enum values with a zero scale, a scale near the
    // largest double that would overflow when multiplied, one too small to use with a NaN, and
    // charts that do not exist.
    settings.traces[0] = {SParam(-5), TraceFormat(99), 0, "", {0, 0, 0, false}};
    settings.traces[1] = {SParam(9), TraceFormat::Gain, 2, "", {1e308, -1e308, 1e308, false}};
    settings.traces[2] = {SParam::S21, TraceFormat::Phase, 3, "", {1e-300, 5, NAN, false}};
    settings.traces[3].chart = 40;
    settings.traces[4].chart = -5;

    apply(settings);

    // Layout 12 is unknown and falls back to four charts.
    EXPECT_EQ(quarters(charts), "1234");
    EXPECT_EQ(traces.traces()[0].scale(), defaultTraceScale(TraceFormat::LogMag));
    EXPECT_EQ(chosen("traceParamCombo", 1) + chosen("traceFormatCombo", 1), "S11LOGMAG");
    EXPECT_EQ(chosen("traceParamCombo", 2) + chosen("traceFormatCombo", 2), "S21LOGMAG") << "the device has no S22";
    EXPECT_EQ(chosen("traceChartCombo", 4) + chosen("traceChartCombo", 5), "OffOff");
    EXPECT_EQ(options.smithReadout(), SmithReadout::RplusLC);
    // The range runs one past each end, so invalid indexes are tried too. Grabbing the window
    // forces a paint in each state.
    for (int i = -1; i <= kTraceCount; ++i) {
        traces.setActiveTrace(i);
        charts.setMaximizedSlot(i);
        EXPECT_FALSE(window.grab().isNull());
    }
}

} // namespace
