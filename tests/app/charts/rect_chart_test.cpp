/*
 * Drives a rectangular chart pane through its setters and checks the result in two ways: by the
 * PlotFrame the plot computed, with its values, curves and axis ranges, and by pixels of the
 * rendered picture. The fixture holds one pane fed with slopeSweep(), and the tests then change
 * traces, markers, scales, memories or the time domain. Positions are mostly given in grid
 * divisions counted from the lower left, ten across and twelve up, so the expected places follow
 * from a trace's scale by simple arithmetic. Some tests build a second pane or keep an earlier
 * picture to show that the result depends on the inputs alone.
 */
#include "app/charts/annotation_layer.h"
#include "app/charts/rect_plot.h"
#include "core/base/units.h"
#include "tests/app/charts/chart_rig.h"

#include <random>

using testing::DoubleNear;
using testing::ElementsAre;
using testing::Pointwise;

namespace {

// Ticks without a label carry an empty string, so these are dropped here; the number of ticks has
// to be read from tickVector() instead.
QStringList labels(const QCPAxis* axis)
{
    QStringList shown = axis->tickVectorLabels();
    shown.removeAll(QString());
    return shown;
}

/// A shorted, lossless cable of 10 m with a velocity factor of 0.66.
Sweep shortedCable()
{
    // The wave travels the 10 m twice, hence 20 m in the phase, and the minus sign is the
    // inversion at the short. The sweep has 400 steps of about 2.25 MHz, which sets how far the
    // time domain can see.
    return sweepOf(0.05, 900, 401,
                   [](double mhz) { return -std::polar(1.0, -kTwoPi * mhz * 1e6 * 20 / (0.66 * kSpeedOfLight)); });
}

// The pane starts with S11 alone, in red. s11 and s21 are local copies of the settings: changing
// one has no effect until it is passed to setTraces() again.
class RectChart : public ChartTest
{
protected:
    RectChart()
    {
        pane.setTraces({s11});
        pane.setData(slopeSweep());
    }

    const PlotFrame& frame() const { return rig.plot().frame(); }
    // Takes the line as an index into the frame's traces, counted from 0, while trace numbers such
    // as TR1 start at 1.
    QString legend(int line) const { return rig.plot().annotations().legendText(frame().traces.at(line)); }

    ChartRig rig;
    ChartPane& pane = *rig.pane;
    Trace s11 = traceOf(1, SParam::S11, TraceFormat::LogMag, kRed);
    Trace s21 = traceOf(2, SParam::S21, TraceFormat::LogMag, kGreen);
};

TEST_F(RectChart, EachTraceIsDrawnOnItsOwnScale)
{
    // The reference −50 dB sits on division 6 at 5 dB each, so the scale runs from −50 − 30 = −80
    // to −50 + 30 = −20 dB. S11 keeps 10 dB per division with 0 dB on division 11, hence −110 to
    // 10 dB.
    s21.setScale({5, -50, 6, false});
    pane.setTraces({s11, s21});
    pane.setMarkers({{3, 60, false}}, 3);

    // At 41 MHz S11 is −20 dB and S21 −40 dB.
    EXPECT_TRUE(hasPixelNear(rig.picture(), kRed, rig.atDivision(4, 9), 1));
    // The same height means different levels for the two traces: S11 lies at (−20 + 110) / 10 = 9
    // divisions, S21 at (−40 + 80) / 5 = 8.
    EXPECT_TRUE(hasPixelNear(rig.picture(), kGreen, rig.atDivision(4, 8), 1));
    EXPECT_EQ(legend(0), "TR1 S11 LOGMAG 10dB/ref0dB  M3 -30.00 dB");
    EXPECT_EQ(legend(1), "TR2 S21 LOGMAG 5dB/ref-50dB  M3 -50.00 dB");
    EXPECT_EQ(rig.plot().yAxis->range(), QCPRange(-110, 10));
    EXPECT_EQ(rig.plot().yAxis2->range(), QCPRange(-80, -20));

    // The scale trace owns the left axis and the other trace moves to the right one, so the two
    // ranges swap. With a single trace left, the right axis has to vanish.
    pane.setScaleTrace(2);
    EXPECT_EQ(rig.plot().yAxis->range(), QCPRange(-80, -20));
    EXPECT_EQ(rig.plot().yAxis2->range(), QCPRange(-110, 10));
    pane.setTraces({s11});
    EXPECT_FALSE(rig.plot().yAxis2->visible());
    EXPECT_EQ(countPixels(rig.picture(), kGreen), 0);
}

// One pane goes through all the steps in turn, while a new pane is built for each step. Equal
// pictures prove that nothing of an earlier view, such as a label, an axis scale or a hidden
// curve, survives a switch.
TEST_F(RectChart, EveryViewEqualsThatOfAFreshPane)
{
    struct Step
    {
        const char* name;
        TraceFormat format;
        bool zeroSpan;
        bool timeDomain;
        bool logX;
    };
    const Sweep sweep = sweepOf(14, 14.35, 101, [](double mhz) { return std::polar(0.5, (14 - mhz) * 4 - 0.2); });
    const Sweep reference = sweepOf(14, 14.3, 31, [](double mhz) { return std::polar(mhz - 13.7, -1.0); });
    // Holds the inputs that stay the same over all steps. The long-lived pane gets them before its
    // first step, the fresh one after its step, so the order of the setters must not show in the
    // picture either.
    const auto setUp = [&](ChartPane& target) {
        target.setFrequencyRange(14, 14.35);
        target.setReferences({reference, {reference.first()}}, {kBlue, kGreen}, {3, 3});
        target.setMarkers({{1, 20, false}, {2, 70, true}}, 1);
        target.setLimitLines(true, 1, {{14.1e6, 2}}, {}, false, 3);
        target.setData(sweep);
    };
    const auto take = [](ChartPane& target, const Step& step) {
        target.setTraces(
            {traceOf(1, SParam::S11, step.format, kRed), traceOf(2, SParam::S21, TraceFormat::Phase, kGreen)});
        target.setScaleTrace(1);
        target.setZeroSpan(step.zeroSpan);
        target.setTimeDomain({.enabled = step.timeDomain});
        target.setLogX(step.logX);
    };

    setUp(pane);
    using enum TraceFormat;
    // Neighbouring steps differ in few inputs, and the last one returns to the first view to catch
    // leftovers of the logarithmic, time domain and Smith views.
    for (const Step& step : std::initializer_list<Step>{{"LOGMAG", LogMag, false, false, false},
                                                        {"SWR", Swr, false, false, false},
                                                        {"SERIES C", SeriesC, false, false, false},
                                                        {"zero span", SeriesC, true, false, false},
                                                        {"logarithmic", SeriesC, false, false, true},
                                                        {"time domain", SeriesC, false, true, true},
                                                        {"SMITH", Smith, false, false, false},
                                                        {"back", LogMag, false, false, false}}) {
        take(pane, step);
        ChartRig fresh;
        take(*fresh.pane, step);
        setUp(*fresh.pane);
        EXPECT_TRUE(rig.picture() == fresh.picture()) << step.name;
    }
    // After the last step the axis is linear again: 0.35 MHz over ten divisions is 0.035 MHz each,
    // so the second label is 14.035.
    EXPECT_THAT(labels(rig.plot().xAxis), testing::IsSupersetOf({"14", "14.035", "14.35"}));
}

TEST_F(RectChart, ReferencesTakeTheFormatAndScaleOfTheFirstRectangularTrace)
{
    const Sweep half = sweepOf(1, 101, 3, [](double) { return 0.5; });
    // Five references add just two curves to that of the trace; among those left out are the one
    // with a single point and the one whose last argument is 0.
    pane.setReferences({half, {half.first()}, half, half, half}, {kBlue}, {1, 3, 0, 2, 3});
    ASSERT_EQ(frame().curves.size(), 3);
    // A magnitude of 0.5 is 20·log10(0.5) = −6.02 dB. The second reference curve lies 20 dB lower,
    // which is a magnitude of 0.05.
    EXPECT_NEAR(frame().curves[1].values[0], -6.0206, 1e-4);
    EXPECT_NEAR(frame().curves[2].values[0], -26.0206, 1e-4);
    // The list of colours has one entry, so this curve falls back to grey.
    EXPECT_EQ(frame().curves[2].pen.color(), QColor("#808080"));

    // SWR 3 is four divisions of 0.5 above 1.
    pane.setFastPaint(true);
    // The Smith trace comes first but has no rectangular scale, so the references must follow the
    // SWR trace behind it. A magnitude of 0.5 gives (1 + 0.5) / (1 − 0.5) = 3.
    pane.setTraces(
        {traceOf(1, SParam::S11, TraceFormat::Smith, kRed), traceOf(2, SParam::S11, TraceFormat::Swr, kGreen)});
    EXPECT_TRUE(hasPixelNear(rig.picture(), kBlue, rig.atDivision(7.5, 4), 3));
}

// The Real format shows the numbers as they are, so each mode's arithmetic can be read straight
// from the expected lists.
TEST_F(RectChart, MemoryModes)
{
    struct Case
    {
        MemoryMode mode;
        QList<double> shown;
        bool drawsCopy;
    };
    // The sweep runs over 0, 1 and 2 MHz, so the frequency handed to the callback serves as the
    // index into the list.
    const auto reals = [](const QList<double>& values) {
        return sweepOf(0, 2, 3, [&](double i) { return values[int(i)]; });
    };
    Trace trace = traceOf(1, SParam::S11, TraceFormat::Real, kRed);
    trace.memory = 2;
    pane.setData(reals({0.2, -0.8, 0.4}));
    // The trace's memory number is an index into this list counted from 0, so memory 2 is the
    // third entry. Its empty neighbours must not be taken in its place.
    pane.setMemories({{}, {}, reals({0.1, 0.1, 0.0})});
    using enum MemoryMode;
    // Data is 0.2, −0.8, 0.4 and memory 0.1, 0.1, 0. Normalize subtracts the first value: −0.8 −
    // 0.2 = −1. NormalizePeak divides by the largest magnitude, 0.8: 0.2 / 0.8 = 0.25.
    // DataOverMemory shows the same values as DataMinusMemory here but is the one mode that leaves
    // out the memory's own curve.
    for (const Case& c : std::initializer_list<Case>{{Data, {0.2, -0.8, 0.4}, true},
                                                     {DataOverMemory, {0.1, -0.9, 0.4}, false},
                                                     {DataPlusMemory, {0.3, -0.7, 0.4}, true},
                                                     {DataMinusMemory, {0.1, -0.9, 0.4}, true},
                                                     {Normalize, {0.0, -1.0, 0.2}, true},
                                                     {NormalizePeak, {0.25, -1.0, 0.5}, true}}) {
        trace.memoryMode = c.mode;
        pane.setTraces({trace});
        EXPECT_THAT(frame().traces[0].values, Pointwise(DoubleNear(1e-12), c.shown)) << int(c.mode);
        EXPECT_EQ(frame().curves.size(), c.drawsCopy ? 2 : 1) << int(c.mode);
    }

    // This memory does not have the three points of the data. The trace is still in NormalizePeak,
    // yet it shows the plain data and no memory curve.
    pane.setMemories({{}, {}, slopeSweep()});
    EXPECT_THAT(frame().traces[0].values, ElementsAre(0.2, -0.8, 0.4));
    EXPECT_EQ(frame().curves.size(), 1);
}

TEST_F(RectChart, HorizontalAxis)
{
    const QCPAxis* axis = rig.plot().xAxis;
    // A span of 100 Hz gives divisions of 10 Hz, so the labels need five decimals: two divisions
    // up is 433.92002.
    pane.setFrequencyRange(433.92, 433.9201);
    // A range whose end lies below its start is ignored; the labels checked next are still those
    // of the call before.
    pane.setFrequencyRange(10, 5);
    EXPECT_THAT(labels(rig.plot().xAxis), testing::IsSupersetOf({"433.92", "433.92002", "433.9201"}));

    pane.setFrequencyRange(1, 101);
    // At this width the labels would collide, so the inner ones are blanked. The 11 ticks remain,
    // because the grid still needs its ten divisions.
    pane.resize(440, 300);
    EXPECT_THAT(labels(rig.plot().xAxis), ElementsAre("1", "101"));
    EXPECT_EQ(axis->tickVector().size(), 11);

    // The whole sweep spans 0.5 Hz, too little to tell its points apart by frequency, so the axis
    // counts points from 1 to 21 instead.
    pane.setData(sweepOf(100, 100.0000005, 21, [](double) { return 0.5; }));
    EXPECT_THAT(labels(rig.plot().xAxis), ElementsAre("2", "4", "6", "8", "10", "12", "14", "16", "18", "20"));
    EXPECT_EQ(axis->label(), "Sweep point");
    EXPECT_EQ(axis->range(), QCPRange(1, 21));
}

TEST_F(RectChart, EveryScaleHasTwelveDivisions)
{
    // Twelve divisions have 13 edges. Duplicates are removed first, so a scale whose labels round
    // to the same text fails as well.
    const auto expectTwelve = [this](const QString& what) {
        QStringList shown = labels(rig.plot().yAxis);
        shown.removeDuplicates();
        EXPECT_EQ(shown.size(), 13) << what.toStdString();
    };
    // Covers steps that are zero, negative, not finite, or too small or large for a double: 50 +
    // 1e-300 is still 50, so the step can't be used as given and the chart has to find one that
    // yields distinct labels.
    for (const double perDiv : {0.0, -1.0, 1e-300, 1e-14, 1e300, kInfinity, kNaN}) {
        for (const double ref : {0.0, 50.0, 1e300, kNaN}) {
            s11.setScale({perDiv, ref, 6, false});
            pane.setTraces({s11});
            expectTwelve(QString("%1/div at %2").arg(perDiv).arg(ref));
        }
    }
    // A real reflection gives constants, zeros and 1e30 in the component formats.
    for (const Sweep& sweep : {slopeSweep(), seriesRlSweep()}) {
        pane.setData(sweep);
        for (const TraceFormatInfo& format : traceFormats()) {
            s11 = traceOf(1, SParam::S11, format.id, kRed);
            // Automatic scaling has to find a range from the data alone, even when all the values
            // are equal and their spread is zero.
            s11.autoScale = true;
            pane.setTraces({s11});
            expectTwelve(format.name);
        }
    }
}

TEST_F(RectChart, ShortedCablePeaksAtItsLength)
{
    pane.setData(shortedCable());
    pane.setMarkers({{1, 100, false}}, 1);
    pane.setTimeDomain({.enabled = true, .mode = TimeDomainMode::BandPass, .maxDistance = 20});

    const PlotCurve& curve = frame().curves.at(0);
    // The length of one step in distance, speed in the cable / (2 · span), about 0.11 m. The peak
    // can't be located more finely than this, so it is the tolerance.
    const double binM = 0.66 * kSpeedOfLight / (2 * 900e6);
    EXPECT_NEAR(curve.keys[std::ranges::max_element(curve.values) - curve.values.begin()], 10.0, binM);
    // With the distance limited to 20 m, ten divisions are 2 m each and the peak at 10 m falls on
    // division 5.
    EXPECT_TRUE(hasPixelNear(rig.picture(), QColor("#66d0ff"), rig.atDivision(5, 11), 5));
    EXPECT_EQ(countPixels(rig.picture(), kRed), 0) << "no trace, legend, tag or glyph of the frequency view";

    // The fields not named return to their defaults, so the limit of 20 m from the call above no
    // longer holds.
    pane.setTimeDomain({.enabled = true, .xAxis = TimeDomainXAxis::Time, .yAxis = TimeDomainYAxis::Impedance});
    // The axis ends at half the reciprocal of the frequency step: 0.5 / 2.25 MHz is about 222 ns.
    EXPECT_NEAR(rig.plot().xAxis->range().upper, 0.5 / 2.25e6, 1e-9);
    EXPECT_EQ(rig.plot().xAxis->label(), "Time (s)");
    EXPECT_EQ(rig.plot().yAxis->label(), "Impedance (Ω)");
    for (const QCPAxis* axis : {rig.plot().xAxis, rig.plot().yAxis})
        EXPECT_THAT(axis->tickVector().size(), testing::AllOf(testing::Ge(3), testing::Le(12)));
}

TEST_F(RectChart, NoPeakIsLostInALongNoisySweep)
{
    // A fixed seed makes the generator deliver the same sequence in each run.
    std::mt19937 random(1);
    std::uniform_real_distribution noiseDb(-70.0, -40.0);
    Sweep sweep = sweepOf(1, 101, 65535, [&](double) { return std::pow(10.0, noiseDb(random) / 20); });
    // Far more points than pixel columns, so many share a column and its extremes must be kept.
    // Index 19660 of 65534 is 0.3 of the width, division 3, and 1e-5 is −100 dB, division 1. Index
    // 45874 is division 7, and 0.1 is −20 dB, division 9. The NaN right before that peak must not
    // swallow it.
    sweep[19660].s11 = 1e-5;
    sweep[45873].s11 = kNaN;
    sweep[45874].s11 = 0.1;
    pane.setData(sweep);
    // Both ways of painting have to keep the peaks, and the darker red is accepted too.
    for (const bool fast : {false, true}) {
        pane.setFastPaint(fast);
        const QImage picture = rig.picture();
        const auto hasTrace = [&](double x, double y) {
            return hasPixelNear(picture, kRed, rig.atDivision(x, y)) ||
                   hasPixelNear(picture, kRed.darker(150), rig.atDivision(x, y));
        };
        EXPECT_TRUE(hasTrace(3, 1));
        EXPECT_TRUE(hasTrace(7, 9));
        // Just beyond both extremes there must be nothing, so a peak may not be drawn longer than
        // it is.
        EXPECT_FALSE(hasTrace(3, 0.8) || hasTrace(7, 9.2));
    }
}

TEST_F(RectChart, InfiniteValuesLeaveAGapAndNoGlyph)
{
    pane.setTraces({traceOf(1, SParam::S11, TraceFormat::Swr, kRed)});
    // Full reflection at 5 MHz makes the SWR infinite, while its neighbours have 3, four divisions
    // of 0.5 above 1.
    pane.setData(sweepOf(0, 10, 11, [](double mhz) { return mhz == 5 ? 1.0 : 0.5; }));
    pane.setMarkers({{1, 5, false}}, 1);
    EXPECT_TRUE(hasPixelNear(rig.picture(), kRed, rig.atDivision(3.5, 4)));
    // From just after the point at 4 MHz to just before that at 6 MHz the full height is empty: no
    // line to the missing point and no glyph for marker 1 on it. The legend leaves out the marker
    // as well.
    EXPECT_EQ(countPixels(rig.picture(), kRed, QRectF(rig.atDivision(4.1, 12), rig.atDivision(5.9, 0)).toRect()), 0);
    EXPECT_EQ(legend(0), "TR1 S11 SWR 0.5/ref1");
}

TEST_F(RectChart, OnlyANewSweepComputesValues)
{
    // Holds a reference to the shared list. Had the chart computed the values again, its list
    // would no longer share storage with this one, even if the numbers were equal.
    const QList<double> before = frame().traces[0].values;
    int replots = 0;
    QObject::connect(&rig.plot(), &QCustomPlot::afterReplot, [&replots] { ++replots; });
    pane.setMarkers({{1, 40, false}}, 1);
    // Point 40 is 41 MHz at −20 dB, and the glyph stands above the line there. It must appear
    // without a replot, since moving a marker should not cost a redraw of the curves.
    EXPECT_TRUE(hasPixelNear(rig.picture(), kRed, rig.atDivision(4, 9) - QPointF(0, 14)));
    EXPECT_EQ(replots, 0);

    // A new scale, a second trace and an equal copy of the sweep together cost one replot and
    // leave the computed values alone.
    s11.perDiv = 5;
    pane.setTraces({s11, s21});
    pane.setData(Sweep(pane.inputs().points));
    EXPECT_TRUE(frame().traces[0].values.isSharedWith(before));
    EXPECT_EQ(replots, 1);

    Sweep edited = pane.inputs().points;
    // A change in one point is enough to count as a new sweep: 0.1 is −20 dB.
    edited[0].s11 = 0.1;
    pane.setData(edited);
    EXPECT_NEAR(frame().traces[0].values[0], -20, 1e-9);
}

TEST_F(RectChart, EmptySweepLeavesThePicture)
{
    const QImage before = rig.picture();
    // A sweep without points is no reason to clear the chart, so the last picture stays.
    pane.setData({});
    EXPECT_TRUE(rig.picture() == before);
}

} // namespace
