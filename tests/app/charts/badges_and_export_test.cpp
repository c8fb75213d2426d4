/*
 * Checks what a chart pane draws or does beside its traces: limit verdict and lines, marker
 * glyphs, tags, the chart number, the window buttons and saving as PNG. Positions are given in
 * divisions of the plot, and a drawing is recognised by finding its colour near the expected spot.
 * File dialogs are answered by ScriptedPrompts, which can also run code while one is open.
 */
#include "app/charts/chart_export.h"
#include "app/charts/rect_plot.h"
#include "tests/app/charts/chart_rig.h"
#include "tests/support/scripted_prompts.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

class PaneExtras : public ChartTest
{
protected:
    PaneExtras()
    {
        pane.setTraces({traceOf(2, SParam::S11, TraceFormat::LogMag, kBlue)});
        pane.setData(slopeSweep());
    }

    QLabel& badge(const QString& name) const { return *pane.findChild<QLabel*>(name); }

    ChartRig rig;
    // Bound to the pane that rig owns, so rig must be declared first, and this must not be used
    // once a test has reset rig.pane.
    ChartPane& pane = *rig.pane;
    ScriptedPrompts answers;
    QTemporaryDir folder;
};

TEST_F(PaneExtras, VerdictShowsWhereTheLimitsApply)
{
    // With 10 dB a division and 0 dB at division 11, −80 dB lies at 11 − 8 = 3, well below the
    // trace.
    const QList<LimitPoint> line{{1e6, -80}, {101e6, -80}};
    const QLabel& verdict = badge("limitBadge");
    pane.setLimitLines(true, 2, line, {}, true, 0);
    EXPECT_EQ(verdict.text(), "PASS");
    EXPECT_TRUE(hasPixelNear(rig.picture(), themePalette().good, rig.atDivision(2.5, 3), 4));
    // The line moves to the other list here: either list alone is enough for a verdict.
    pane.setLimitLines(true, 2, {}, line, false, 3);
    EXPECT_EQ(verdict.text(), "FAIL · 3");
    EXPECT_TRUE(verdict.isVisible());
    EXPECT_TRUE(hasPixelNear(rig.picture(), themePalette().bad, rig.atDivision(2.5, 3), 4));

    // Each change takes away one condition for a verdict. Time domain comes last because the loop
    // does not switch it off again.
    for (const std::function<void()>& change : std::initializer_list<std::function<void()>>{
             [&] { pane.setLimitLines(false, 2, line, {}, false, 3); },
             [&] { pane.setLimitLines(true, 1, line, {}, false, 3); },
             [&] { pane.setLimitLines(true, 2, {}, {}, false, 3); }, [&] { pane.setZeroSpan(true); },
             [&] { pane.setTimeDomain({.enabled = true}); }}) {
        pane.setZeroSpan(false);
        pane.setLimitLines(true, 2, line, {}, false, 3);
        ASSERT_TRUE(verdict.isVisible());
        change();
        EXPECT_FALSE(verdict.isVisible());
        // Just the trace is left, so the limit line goes together with its badge.
        EXPECT_EQ(rig.plot().frame().curves.size(), 1);
    }
}

TEST_F(PaneExtras, LimitLineDrawnIsTheLineTested)
{
    const auto hasLine = [this](double x, double y) {
        return hasPixelNear(rig.picture(), themePalette().bad, rig.atDivision(x, y), 4);
    };
    pane.setFrequencyRange(1, 100);
    // A single point makes a level line across the whole width, not a dot at 50 MHz.
    pane.setLimitLines(true, 2, {{50e6, -80}}, {}, false, 1);
    EXPECT_TRUE(hasLine(0.2, 3) && hasLine(9.8, 3));

    // The middle of the logarithmic axis is 10 MHz, where the line has climbed 9 of its 99 dB.
    pane.setLogX(true);
    EXPECT_TRUE(hasLine(0.2, 3) && hasLine(9.8, 3));
    pane.setLimitLines(true, 2, {{100e6, -1}, {1e6, -100}}, {}, false, 1);
    // The line is at −100 + 9 = −91 dB there, which is division 11 − 9.1 = 1.9. A stroke drawn
    // straight between the two ends on screen would pass −50.5 dB, at division 5.95. The points
    // are also given highest frequency first, so their order must not matter.
    EXPECT_TRUE(hasLine(5, 1.9));
    EXPECT_FALSE(hasLine(5, 5.95));
}

TEST_F(PaneExtras, GlyphsTagsAndBadgesFollowAResize)
{
    pane.setChartNumber(3);
    pane.setMarkers({{1, 80, false}}, 1);
    pane.setLimitLines(true, 2, {{1e6, 5}}, {}, true, 0);
    // Lays out and draws at the old size first, so that the resize has to move things that already
    // exist.
    rig.plot();
    pane.resize(1000, 720);

    const QImage picture = rig.picture();
    // Marker point 80 is at −40 dB, thus at division (8, 7), and its glyph sits above the trace.
    EXPECT_TRUE(hasPixelNear(picture, kBlue, rig.atDivision(8, 7) - QPointF(0, 14)));
    EXPECT_TRUE(hasPixelNear(picture, kBlue, {10, rig.atDivision(0, 11).y()}, 0));
    const QPoint centre = rig.plot().mapToParent(rig.plot().area().center());
    EXPECT_LE((badge("limitBadge").geometry().center() - centre).manhattanLength(), 2);
    EXPECT_EQ(badge("chartNo").text(), "C3");
    // QRect's bottom right is the last pixel inside, so 8 pixels stay free to the right and 6
    // below.
    EXPECT_EQ(badge("chartNo").geometry().bottomRight(), QPoint(1000 - 9, 720 - 7));
}

TEST_F(PaneExtras, ButtonsReportClicksAndShowTheOwnersState)
{
    QToolButton* maximize = rig.button("▣");
    maximize->click();
    rig.button("⛶")->click();
    // The setters show a state without reporting it: the two signals expected below come from the
    // clicks.
    pane.setMaximized(true);
    pane.setFullscreen(true);
    EXPECT_EQ(maximize->toolTip(), "Restore layout");
    EXPECT_EQ(rig.button("⛶")->toolTip(), "Leave fullscreen (Esc)");
    pane.setMaximized(false);
    EXPECT_FALSE(maximize->isChecked());
    EXPECT_THAT(rig.takeSignals(), ElementsAre("maximize", "fullscreen"));
}

TEST_F(PaneExtras, PngHoldsTheTraceWhateverItsExtension)
{
    const QString path = folder.filePath("chart.jpg");
    answers.paths = {path, path};
    pane.setSlot(2);
    rig.button("PNG")->click();
    EXPECT_TRUE(answers.shown.value(0).text.startsWith("vna-C3-"));
    // The format is named so that the file is read as PNG in spite of its extension.
    EXPECT_TRUE(hasPixelNear(QImage(path, "PNG"), kBlue, rig.atDivision(4, 9)));

    ChartRig smith(ChartPane::Kind::Smith);
    smith.pane->setTraces({traceOf(1, SParam::S11, TraceFormat::Smith, kRed)});
    smith.pane->setData(seriesRlSweep());
    smith.pane->savePng();
    EXPECT_GT(countPixels(QImage(path, "PNG"), kRed), 50);

    EXPECT_EQ(chartImageName(2, QDateTime({2024, 3, 5}, {14, 3, 9})), "vna-C3-2024-03-05-14-03-09.png");
}

TEST_F(PaneExtras, PngFailureIsShownAndCancellingIsNot)
{
    // No path is scripted yet, which stands for a cancelled dialog.
    pane.savePng();
    EXPECT_THAT(answers.warnings(), IsEmpty());
    const QString path = folder.filePath("missing/chart.png");
    answers.paths = {path};
    pane.savePng();
    EXPECT_THAT(answers.warnings(), ElementsAre("Save chart as PNG: Could not write " + path + "."));
}

TEST_F(PaneExtras, PngIsSavedWhenThePaneIsDeletedUnderTheDialog)
{
    const QString path = folder.filePath("chart.png");
    // Worked out now, since the plot no longer exists after the save.
    const QPointF onTrace = rig.atDivision(4, 9);
    answers.paths = {path};
    // The pane goes away while its own dialog is open, so the picture must be taken beforehand and
    // nothing of the pane used afterwards.
    answers.whileOpen = [this] { rig.pane.reset(); };
    rig.button("PNG")->click();
    EXPECT_TRUE(hasPixelNear(QImage(path), kBlue, onTrace));
}

} // namespace
