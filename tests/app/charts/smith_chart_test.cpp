/*
 * Checks the Smith chart in its own pane and as an overlay on the rectangular plot, through the
 * pixels it draws, the legend it builds and the signals it sends. Reflection coefficients are
 * turned into widget positions by hand, with the imaginary part pointing up, and the mouse tests
 * press, drag and click at these positions. ChartRig collects the signals as short texts, and
 * takeSignals() is read after each group of actions to compare them in order. In these texts the
 * number after "drag", "place" and "menu" is the index of a sweep point, and that after "marker"
 * is the marker's number, 0 for none.
 */
#include "app/charts/marker_glyph.h"
#include "app/charts/rect_plot.h"
#include "app/charts/smith_chart.h"
#include "app/charts/smith_overlay_layer.h"
#include "core/base/units.h"
#include "tests/app/charts/chart_rig.h"

#include <QComboBox>
#include <QToolButton>

#include <random>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

/// 50 + j50 Ω is Γ = 0.2 + j0.4, on a circle of radius 176 about (200, 200).
constexpr QPointF kAt100MHz(235.2, 129.6);
/// 50 + j75 Ω is Γ = 0.36 + j0.48.
constexpr QPointF kAt150MHz(263.36, 115.52);

// The fixed size matters: the positions above are valid for a widget of 400 by 400 pixels only.
class SmithPane : public ChartTest
{
protected:
    SmithPane()
    {
        rig.smith().setFixedSize(400, 400);
        rig.pane->setTraces({trace});
        rig.pane->setData(seriesRlSweep());
    }

    QStringList legend() const
    {
        QStringList texts;
        for (const SmithLegendLine& line : rig.smith().content().legend)
            texts << line.text;
        return texts;
    }

    ChartRig rig{ChartPane::Kind::Smith};
    Trace trace = traceOf(3, SParam::S11, TraceFormat::Smith, kRed);
};

TEST_F(SmithPane, DrawsAndReadsAKnownImpedance)
{
    const QPointF mapped = gammaToPoint(rig.smith().circleGeometry(), {0.2, 0.4});
    // Ties the positions worked out by hand to the chart's own mapping: 200 + 0.2 · 176 = 235.2
    // and 200 − 0.4 · 176 = 129.6.
    EXPECT_LT(QLineF(mapped, kAt100MHz).length(), 1e-9);
    EXPECT_TRUE(hasPixelNear(rig.picture(), kRed, kAt100MHz, 1));
    // Without a marker there is no red 14 pixels above the curve, so the same check after
    // setMarkers() can only be met by the glyph.
    EXPECT_FALSE(hasPixelNear(rig.picture(), kRed, kAt100MHz - QPointF(0, 14), 3));
    EXPECT_THAT(legend(), IsEmpty());

    rig.pane->setMarkers({{2, 50, false}}, 2);
    // A reactance of 50 Ω at 100 MHz is 50 / (2π · 1e8) = 79.6 nH.
    EXPECT_THAT(legend(), ElementsAre("M2 100.000000 MHz", "50.00 + j50.00 Ω (79.6 nH)"));
    EXPECT_TRUE(hasPixelNear(rig.picture(), kRed, kAt100MHz - QPointF(0, 14), 3));
}

TEST_F(SmithPane, MarkersSelectDragAndPlace)
{
    rig.pane->setMarkers({{2, 50, false}}, 0);
    // The glyph stands above its point, so the press aims at its body and not at the curve.
    const QPointF glyph = kAt100MHz - QPointF(0, 8);

    rig.move(glyph);
    EXPECT_EQ(rig.smith().cursor().shape(), Qt::PointingHandCursor);
    rig.press(glyph);
    rig.move(kAt150MHz);
    // Releasing another button must not end the drag; the next move still reports a point.
    rig.release(kAt150MHz, Qt::RightButton);
    // Far from the curve, a drag still snaps to the nearest point, here the first one. After the
    // release the last move reports nothing.
    rig.move({200, 399});
    rig.release({200, 399});
    rig.move(kAt150MHz);
    EXPECT_THAT(rig.takeSignals(), ElementsAre("marker 2", "drag 100", "drag 0"));

    // A press away from the glyph starts no drag, so moving on to the curve stays silent.
    rig.press({100, 300});
    rig.move(kAt150MHz);
    rig.release(kAt150MHz);
    rig.doubleClick(kAt150MHz);
    rig.click(kAt100MHz, Qt::RightButton);
    rig.click(kAt150MHz, Qt::RightButton);
    // Marker 2 still answers at point 50 after it was dragged: the pane reports the drag and
    // leaves moving the marker to its owner.
    EXPECT_THAT(rig.takeSignals(), ElementsAre("place 100", "menu 50 marker 2", "menu 100 marker 0"));

    // With no trace there is no point to place a marker on, but the menu still opens, with −1 as
    // the point.
    rig.pane->setTraces({});
    rig.doubleClick(kAt100MHz);
    rig.click(kAt100MHz, Qt::RightButton);
    EXPECT_THAT(rig.takeSignals(), ElementsAre("menu -1 marker 0"));
}

TEST_F(SmithPane, MemoryIsDrawnButCannotBePicked)
{
    trace.memory = 1;
    rig.pane->setTraces({trace});
    // The memory is a level line at Γ = x − 0.5j, which lies at y = 200 + 0.5 · 176 = 288, well
    // away from the data.
    rig.pane->setMemories({{}, sweepOf(50, 150, 201, [](double mhz) { return Complex((mhz - 100) / 100, -0.5); })});
    const QPointF onMemory(230, 288);
    EXPECT_TRUE(hasPixelNear(rig.picture(), kRed, onMemory, 4) ||
                hasPixelNear(rig.picture(), kRed.darker(), onMemory, 4));
    rig.doubleClick(onMemory);
    // A double click right on the memory picks the nearest point of the data instead, which is its
    // first.
    EXPECT_THAT(rig.takeSignals(), ElementsAre("place 0"));

    // In this mode the difference is the one line drawn; the rectangular chart keeps the memory's
    // curve here.
    trace.memoryMode = MemoryMode::DataMinusMemory;
    rig.pane->setTraces({trace});
    EXPECT_EQ(rig.smith().content().traces.size(), 1);
}

TEST_F(SmithPane, LineBreaksAtPointsThatAreNotFinite)
{
    for (const Complex bad : {Complex(kNaN, 0), Complex(kInfinity, -kInfinity)}) {
        // The bad value sits between two level strokes at y = 112, each 0.4 · 176 = 70 pixels
        // long, from x = 59 to 130 and from 270 to 341.
        const QList<Complex> gammas{{-0.8, 0.5}, {-0.4, 0.5}, bad, {0.4, 0.5}, {0.8, 0.5}};
        rig.pane->setData(sweepOf(0, 4, 5, [&](double i) { return gammas[int(i)]; }));
        rig.pane->setMarkers({{1, 2, false}}, 0);
        const QImage picture = rig.picture();
        const int left = countPixels(picture, kRed, {56, 109, 78, 6});
        const int right = countPixels(picture, kRed, {266, 109, 78, 6});
        EXPECT_GT(left, 60);
        EXPECT_GT(right, 60);
        // All the red lies in the two strokes, so there is no bridge over the gap and no glyph for
        // marker 1, which sits on the bad point.
        EXPECT_EQ(countPixels(picture, kRed), left + right);
        // A marker without a position must not be found by a click in the corner either.
        rig.click({10, 10});
        EXPECT_THAT(rig.takeSignals(), IsEmpty());
    }
}

TEST_F(SmithPane, LineToAFarPointKeepsItsDirection)
{
    // The far point must be cut along the line. From the centre (200, 200) it leaves at 45 degrees
    // through (390, 10), and it comes back to (200, 288) through (390, 98).
    const QList<Complex> gammas{{0, 0}, {1e30, 1e30}, {0, -0.5}};
    rig.pane->setData(sweepOf(0, 2, 3, [&](double i) { return gammas[int(i)]; }));
    EXPECT_TRUE(hasPixelNear(rig.picture(), kRed, {390, 10}));
    EXPECT_TRUE(hasPixelNear(rig.picture(), kRed, {390, 98}));
}

TEST_F(SmithPane, CloudOfNoiseKeepsItsStrayPoints)
{
    std::mt19937 random(1);
    std::uniform_real_distribution noise(-0.4, 0.4);
    Sweep sweep = sweepOf(1, 2, 65535, [&](double) { return Complex(noise(random), noise(random)); });
    // The noise stays within 0.4 · 176 = 70 pixels of the centre. One stray point lies inside the
    // chart at Γ = −0.9, two lie far outside, to the lower right and the upper left.
    sweep[100].s11 = {-0.9, 0};
    sweep[200].s11 = {1e9, -1e9};
    sweep[300].s11 = {-1e9, 1e9};
    rig.pane->setData(sweep);

    const QImage picture = rig.picture();
    // However the many points are thinned out, the middle of the cloud must be solid, without a
    // single missing pixel.
    EXPECT_EQ(countPixels(picture, kRed, {150, 150, 100, 100}), 100 * 100);
    EXPECT_TRUE(hasPixelNear(picture, kRed, {200 - 0.9 * 176, 200}, 1));
    // The lines to the two far points run along one diagonal, so the upper right corner stays
    // empty unless their direction is lost.
    EXPECT_EQ(countPixels(picture, kRed, {280, 0, 120, 120}), 0);
}

TEST_F(SmithPane, GridFollowsFormatsAndAdmittance)
{
    // Any pixel in a patch of 3 by 3 that differs from the background counts as grid, which allows
    // for rounding of the position. The points tested must therefore lie off the trace.
    const auto isGrid = [this](Complex gamma) {
        const QPoint pos = gammaToPoint(rig.smith().circleGeometry(), gamma).toPoint();
        const QImage patch = rig.picture().copy(QRect(pos - QPoint(1, 1), QSize(3, 3)));
        QImage blank = patch;
        blank.fill(themePalette().smithBg);
        return patch != blank;
    };
    // Γ = 0.5 − 0.5j is z = 1 − 2j, on the circle of resistance 1. Γ = −0.8 − 0.4j is y = 1 + 4j,
    // on the circle of conductance 1 and on no line of the impedance grid.
    const Complex unitResistance(0.5, -0.5);
    const Complex unitConductance(-0.8, -0.4);
    const Complex verticalSpoke(0, -0.3);
    EXPECT_TRUE(isGrid(unitResistance));
    EXPECT_FALSE(isGrid(unitConductance));
    rig.pane->setSmithAdmittance(true);
    EXPECT_TRUE(isGrid(unitConductance));

    const Trace polar = traceOf(4, SParam::S21, TraceFormat::Polar, kGreen);
    rig.pane->setTraces({trace, polar});
    // A Smith trace next to a polar one keeps the Smith grid. With the polar trace alone its
    // spokes replace both Smith grids, although admittance is still switched on.
    EXPECT_TRUE(isGrid(unitResistance));
    rig.pane->setTraces({polar});
    EXPECT_FALSE(isGrid(unitResistance) || isGrid(unitConductance));
    EXPECT_TRUE(isGrid(verticalSpoke));
}

TEST_F(SmithPane, ToolsSignalOnlyTheUsersChoices)
{
    auto* readout = rig.pane->findChild<QComboBox*>("chartScale");
    rig.pane->setMarkers({{1, 50, false}}, 1);
    rig.pane->setSmithReadout(SmithReadout::GjB);
    rig.pane->setSmithAdmittance(true);
    // The setters move the tools along but send no signal. Otherwise a value set by the program
    // would come back as if the user had chosen it.
    EXPECT_EQ(readout->currentIndex(), int(SmithReadout::GjB));
    EXPECT_THAT(rig.takeSignals(), IsEmpty());

    readout->setCurrentIndex(int(SmithReadout::RjX));
    // Admittance is on, so this click turns it off. The pane applies both choices itself, which
    // the legend and the content show.
    rig.button("Y")->click();
    EXPECT_THAT(rig.takeSignals(), ElementsAre("readout 1", "admittance 0"));
    EXPECT_EQ(legend().value(1), "50.00 + j50.00 Ω");
    EXPECT_FALSE(rig.smith().content().admittance);
}

TEST_F(SmithPane, FollowsTheTheme)
{
    rig.pane->setMarkers({{1, 50, false}}, 1);
    const QImage dark = rig.picture();
    // The theme is global, so the pane only learns of the change through refreshStyle().
    setThemeMode(Theme::Light);
    rig.pane->refreshStyle();

    // Built under the new theme from the same inputs, this pane shows what the restyled one must
    // look like, with no colour kept from before.
    ChartRig fresh(ChartPane::Kind::Smith);
    fresh.smith().setFixedSize(400, 400);
    fresh.pane->setTraces({trace});
    fresh.pane->setData(seriesRlSweep());
    fresh.pane->setMarkers({{1, 50, false}}, 1);
    EXPECT_TRUE(rig.picture() == fresh.picture());
    EXPECT_TRUE(rig.picture() != dark);
}

TEST_F(ChartTest, OverlayDrawsSmithTracesAndDragsInTheReflectionPlane)
{
    ChartRig rig;
    rig.pane->setTraces(
        {traceOf(1, SParam::S11, TraceFormat::Smith, kRed), traceOf(2, SParam::S21, TraceFormat::LogMag, kGreen)});
    rig.pane->setData(seriesRlSweep());
    rig.pane->setMarkers({{4, 50, false}}, 1);
    rig.pane->setSmithOverlay(true);

    const QRectF area = rig.plot().area();
    // Maps Γ to the overlay, whose circle is centred in the plot area with half its height less 8
    // pixels as the radius.
    const auto at = [&](double re, double im) { return area.center() + QPointF(re, -im) * (area.height() / 2 - 8); };
    EXPECT_TRUE(hasPixelNear(rig.picture(), kRed, at(0.36, 0.48)));
    // The overlay leaves out the legend even though a marker is set.
    EXPECT_THAT(rig.plot().smithOverlay()->content().legend, IsEmpty());
    rig.press(at(0.2, 0.4));
    rig.move(at(0.36, 0.48));
    rig.release(at(0.36, 0.48));
    EXPECT_THAT(rig.takeSignals(), ElementsAre("marker 4", "drag 100"));

    rig.pane->setSmithOverlay(false);
    // Without the overlay the Smith trace has no place on the rectangular chart, and the same
    // press and move must no longer drag along it.
    EXPECT_EQ(countPixels(rig.picture(), kRed), 0);
    rig.press(at(0.2, 0.4));
    rig.move(at(0.36, 0.48));
    EXPECT_THAT(rig.takeSignals(), testing::Not(testing::Contains("drag 100")));
}

TEST_F(ChartTest, OverlayGivesWayToTheTimeDomainAndReturnsUpToDate)
{
    ChartRig rig;
    rig.pane->setTraces(
        {traceOf(1, SParam::S11, TraceFormat::Smith, kRed), traceOf(2, SParam::S21, TraceFormat::LogMag, kGreen)});
    rig.pane->setData(seriesRlSweep());
    rig.pane->setSmithOverlay(true);
    const QRectF area = rig.plot().area();
    const auto at = [&](double re, double im) { return area.center() + QPointF(re, -im) * (area.height() / 2 - 8); };
    ASSERT_TRUE(hasPixelNear(rig.picture(), kRed, at(0.36, 0.48)));

    rig.pane->setTimeDomain({.enabled = true});
    EXPECT_EQ(countPixels(rig.picture(), kRed), 0);
    EXPECT_EQ(rig.plot().smithOverlay(), nullptr); // nor does it take the mouse

    // Γ = −0.5 + 0.1j·(f − 100 MHz) / 50 MHz, a short upright stroke left of the centre.
    rig.pane->setData(sweepOf(50, 150, 101, [](double mhz) { return Complex(-0.5, 0.1 * (mhz - 100) / 50); }));
    // The sweep arrived while the overlay was away, so it must be brought up to date on its
    // return; red at the old place would be the former curve.
    rig.pane->setTimeDomain({});
    const QImage picture = rig.picture();
    EXPECT_TRUE(hasPixelNear(picture, kRed, at(-0.5, 0)));
    EXPECT_FALSE(hasPixelNear(picture, kRed, at(0.36, 0.48), 6));
}

TEST_F(ChartTest, GlyphsDifferInEveryInputAndClampTheirNumber)
{
    // Kept by reference while five more glyphs are requested, so it must stay valid as others are
    // made.
    const QPixmap& glyph = markerGlyph(8, kRed, kBlue, true, false);
    for (const QPixmap& other : {markerGlyph(7, kRed, kBlue, true, false), markerGlyph(8, kGreen, kBlue, true, false),
                                 markerGlyph(8, kRed, kGreen, true, false), markerGlyph(8, kRed, kBlue, false, false),
                                 markerGlyph(8, kRed, kBlue, true, true)})
        EXPECT_TRUE(other.toImage() != glyph.toImage());
    // Comparing addresses shows that 12 yields the very same stored pixmap as 8, not merely an
    // equal one.
    EXPECT_EQ(&markerGlyph(12, kRed, kBlue, true, false), &glyph);
}

} // namespace
