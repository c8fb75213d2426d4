/*
 * Checks how a rectangular chart answers the mouse, and its scale buttons and selector. ChartRig
 * records what the pane asks for, and the pane does not carry out a request for a new scale or
 * active marker by itself: the owner has to pass the new state back. Tests that need such an owner
 * connect a small handler for it; the others rely on the state staying put, so each step starts
 * from the same scale.
 */
#include "app/charts/hover_readout.h"
#include "app/charts/rect_plot.h"
#include "app/ui/translate.h"
#include "tests/app/charts/chart_rig.h"

#include <QComboBox>
#include <QToolButton>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

/// Division x is sweep point 10 x. There S11 is at division 11 − x / 2, and S21 two divisions lower.
class PlotMouse : public ChartTest
{
protected:
    PlotMouse()
    {
        pane.setTraces({s11, s21});
        pane.setData(slopeSweep());
        // Marker 1 at point 20 is the active one. Marker 2 at point 60 lies on S11 at division 8
        // and on S21 at division 6.
        pane.setMarkers({{1, 20, false}, {2, 60, false}}, 1);
    }

    QStringList hover() const
    {
        QStringList texts;
        for (const HoverReadout::Line& line : rig.plot().hover().lines())
            texts << line.text;
        return texts;
    }

    QPointF at(double x, double y) const { return rig.atDivision(x, y); }
    // A place left of the plot area, level with division y.
    QPointF gutter(double y) const { return {10, at(0, y).y()}; }

    ChartRig rig;
    ChartPane& pane = *rig.pane;
    Trace s11 = traceOf(1, SParam::S11, TraceFormat::LogMag, kRed);
    Trace s21 = traceOf(5, SParam::S21, TraceFormat::LogMag, kGreen);
};

TEST_F(PlotMouse, SelectsPlacesAndAsksForTheMenu)
{
    // S21 passes (4, 7), so trace 5 is chosen. Nothing is near (4, 3), which gives no signal. At
    // (6, 8) the click meets S11 and marker 2 together.
    rig.click(at(4, 7));
    rig.click(at(4, 3));
    rig.click(at(6, 8));
    rig.doubleClick(at(7.3, 2));
    rig.click(at(6, 6), Qt::RightButton);
    rig.click(at(9, 1), Qt::RightButton);
    EXPECT_THAT(rig.takeSignals(),
                ElementsAre("trace 5", "trace 1", "marker 2", "place 73", "menu 60 marker 2", "menu 90 marker -1"));
}

TEST_F(PlotMouse, OnlyTheMarkerThatWasActiveIsDragged)
{
    // Plays the owner: the marker selected becomes the active one.
    QObject::connect(&pane, &ChartPane::markerPointSelected,
                     [this](int number) { pane.setMarkers(pane.inputs().markers.all, number); });
    // Marker 1 is still active at this press, so the press selects marker 2 and the move drags
    // nothing.
    rig.press(at(6, 8));
    rig.move(at(7, 8));
    rig.release(at(7, 8));
    EXPECT_THAT(rig.takeSignals(), ElementsAre("trace 1", "marker 2"));

    rig.press(at(6, 8));
    rig.move(at(7, 1));
    // Releasing another button does not end the drag. The move to division 12 is held to the last
    // point, 100, and after the left release a move no longer counts.
    rig.release(at(7, 1), Qt::RightButton);
    rig.move(at(12, 1));
    rig.release(at(12, 1));
    rig.move(at(3, 1));
    EXPECT_THAT(rig.takeSignals(), ElementsAre("trace 1", "marker 2", "drag 70", "drag 100"));
}

TEST_F(PlotMouse, MenuMayDeleteThePane)
{
    QObject::connect(&pane, &ChartPane::markerContextRequested, [this] { rig.pane.reset(); });
    // A press without a release, because sending the release would run pending events and then
    // need a pane that the handler has deleted.
    rig.press(at(5, 5), Qt::RightButton);
    EXPECT_TRUE(rig.pane) << "not while the click is being handled";
    // takeSignals runs the pending events. The rig connected first, so the request is recorded
    // before the handler deletes the pane.
    EXPECT_THAT(rig.takeSignals(), ElementsAre("menu 50 marker -1"));
    EXPECT_FALSE(rig.pane);
}

TEST_F(PlotMouse, HoverReadsThePointUnderThePointer)
{
    const QImage plain = rig.picture();
    rig.move(at(4.5, 3));
    // Division 4.5 is point 45, at 46 MHz: 45 steps of −0.5 dB make −22.5 dB, and S21 is 20 dB
    // lower.
    EXPECT_THAT(hover(), ElementsAre("46 MHz", "S11 LOGMAG: -22.50dB", "S21 LOGMAG: -42.50dB"));
    EXPECT_GT(countPixels(rig.picture(), kGreen, QRect(at(4.5, 3).toPoint(), QSize(200, 80))), 0);
    // Near the bottom right corner the readout has to change to the upper left of the pointer to
    // stay in view.
    rig.move(at(9.9, 0.1));
    EXPECT_GT(countPixels(rig.picture(), kGreen, QRect(at(9.9, 0.1).toPoint() - QPoint(200, 80), QSize(200, 80))), 0);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&rig.plot(), &leave);
    // Leaving must remove every trace of the readout, so the whole picture is compared.
    EXPECT_TRUE(rig.picture() == plain);
    rig.move(gutter(3));
    EXPECT_THAT(hover(), IsEmpty());
}

TEST_F(PlotMouse, HoverFollowsDataFormatAndView)
{
    s11.fmt = TraceFormat::Swr;
    s21.fmt = TraceFormat::Smith;
    pane.setTraces({s11, s21});
    rig.move(at(0.01, 3));
    // The first point reflects everything, so its SWR is infinite and shown as a dash. The Smith
    // trace has no line, as it is not drawn here.
    EXPECT_THAT(hover(), ElementsAre("1 MHz", "S11 SWR: —"));
    // The pointer stays where it is, so the readout must renew itself. A reflection of 0.1 gives
    // 1.1 / 0.9 = 1.222.
    pane.setData(sweepOf(1, 101, 11, [](double) { return 0.1; }));
    pane.setZeroSpan(true);
    EXPECT_THAT(hover(), ElementsAre("Point 1", "S11 SWR: 1.222"));
    // With 11 points, division 8 is point 8 and no longer point 80.
    rig.doubleClick(at(8, 3));
    EXPECT_THAT(rig.takeSignals(), ElementsAre("place 8"));
}

TEST_F(PlotMouse, TimeDomainHasNoMarkersHoverOrScaleTools)
{
    pane.setTimeDomain({.enabled = true});
    rig.press(at(2, 10));
    rig.move(at(5, 5));
    rig.release(at(5, 5));
    rig.doubleClick(at(5, 5));
    rig.click(at(5, 5), Qt::RightButton);
    rig.wheel(gutter(5), 120);
    rig.press(gutter(5));
    rig.move(gutter(4));
    rig.release(gutter(4));
    rig.doubleClick(gutter(5));
    rig.move(at(5, 5));
    // One request for the display panel is all that the whole sequence yields.
    EXPECT_THAT(rig.takeSignals(), ElementsAre("panel"));
    EXPECT_THAT(hover(), IsEmpty());
    EXPECT_FALSE(rig.button("Auto")->isVisible());
}

TEST_F(PlotMouse, WheelRescalesInTheLeftGutterOnly)
{
    pane.setScaleTrace(5);
    // Nobody applies the scales asked for, so each turn starts from 10 dB a division and reference
    // 0. A plain turn changes the step to 5 or 20, and with Shift the reference moves by one
    // division.
    rig.wheel(gutter(5), 120);
    rig.wheel(gutter(5), -120);
    rig.wheel(gutter(5), 120, Qt::ShiftModifier);
    rig.wheel(gutter(5), -120, Qt::ShiftModifier);
    EXPECT_THAT(rig.takeSignals(), ElementsAre("TR5 manual 5/div ref 0", "TR5 manual 20/div ref 0",
                                               "TR5 manual 10/div ref -10", "TR5 manual 10/div ref 10"));

    // In the plot, right of it and above the gutter's range the wheel is used up but changes
    // nothing.
    for (const QPointF pos : {at(5, 5), at(10.2, 5), gutter(12.1)})
        EXPECT_TRUE(rig.wheel(pos, 120));
    rig.doubleClick(at(10.2, 5));
    EXPECT_THAT(rig.takeSignals(), ElementsAre("panel"));
    EXPECT_EQ(rig.plot().xAxis->range(), QCPRange(1, 101));
}

TEST_F(PlotMouse, GutterDragCarriesTheTraceAlong)
{
    // Plays the owner and applies each new scale while the drag goes on.
    QObject::connect(&pane, &ChartPane::scaleChanged, [this](int, bool autoOn, double perDiv, double ref) {
        s11.setScale({perDiv, ref, s11.refPos, autoOn});
        pane.setTraces({s11, s21});
    });
    rig.press(gutter(9));
    // Two moves make 1 + 4 = 5 divisions, or 50 dB at 10 dB a division. Adding the whole distance
    // to the reference already changed would give 60 instead. The move after the release must not
    // count.
    rig.move(gutter(8));
    rig.move(gutter(4));
    rig.release(gutter(4));
    rig.move(gutter(1));
    EXPECT_NEAR(s11.ref, 50, 0.3);
    EXPECT_TRUE(hasPixelNear(rig.picture(), kRed, at(4, 4)));
}

TEST_F(PlotMouse, ButtonsStepFromTheRangeOnScreen)
{
    // 0 to −50 dB fits −50 to 10 at 5 dB a division, which has 5 dB at the reference position.
    s11.autoScale = true;
    pane.setTraces({s11, s21});
    EXPECT_TRUE(rig.button("Auto")->isChecked());
    // Each button starts from the fitted 5 dB a division, as no scale is applied in between. Auto
    // goes back to the trace's own 10 dB a division and reference 0.
    for (const char* text : {"+", "−", "▲", "▼", "Auto"})
        rig.button(text)->click();
    EXPECT_THAT(rig.takeSignals(),
                ElementsAre("TR1 manual 2/div ref 5", "TR1 manual 10/div ref 5", "TR1 manual 5/div ref 0",
                            "TR1 manual 5/div ref 10", "TR1 manual 10/div ref 0"));
}

TEST_F(PlotMouse, SelectorMovesTheLeftAxisAndSurvivesNewTraces)
{
    s21.setScale({1, 0, 0, false});
    pane.setTraces({s11, traceOf(3, SParam::S11, TraceFormat::Smith, kBlue), s21});
    auto* selector = pane.findChild<QComboBox*>("chartScale");
    // The Smith trace has no vertical scale to choose, so it is left out and index 1 is trace 5.
    ASSERT_EQ(selector->count(), 2);
    selector->setCurrentIndex(1);
    EXPECT_EQ(rig.plot().yAxis->range(), QCPRange(0, 12));

    // No trace has number 8, so the selector stays with trace 5, also when the list is built anew.
    pane.setScaleTrace(8);
    pane.setTraces({s11, s21});
    EXPECT_EQ(selector->currentText(), "TR5 LOGMAG");
    EXPECT_THAT(rig.takeSignals(), ElementsAre("trace 5"));
}

TEST_F(PlotMouse, TextsStayInTheChosenLanguage)
{
    const QString english = "Auto scale — fit the trace to the chart";
    setLanguage(1);
    // Brings English back even if the assertion below leaves the test early, since the language is
    // shared with later tests.
    const auto restore = qScopeGuard([] { setLanguage(0); });
    retranslateWidgets(&pane);
    // Without a real translation the comparisons below would pass whatever the pane did.
    ASSERT_NE(translate(english), english);
    EXPECT_EQ(rig.plot().xAxis->label(), translate("Frequency (MHz)"));
    // New traces refresh the scale tools, which must not put the English text back.
    pane.setTraces({s11});
    EXPECT_EQ(rig.button("Auto")->toolTip(), translate(english));
}

} // namespace
