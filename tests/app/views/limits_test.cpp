/*
 * Runs limit tests in the application window and reads the verdict from the badge on the chart.
 * Limit points come either from typing into the rows of the Measure panel or from imported
 * settings; the Limits object holds them and judges the chosen trace. The number in a FAIL badge
 * counts the failing sweep points, and an empty string stands for no verdict. Lines, trace and
 * sweep can change in any order, and the badge has to follow without a new sweep.
 */
#include "app/ui/appearance.h"
#include "app/ui/language.h"
#include "app/views/limits.h"
#include "core/base/units.h"
#include "tests/app/views/readout_bench.h"

#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QLabel>
#include <QMainWindow>
#include <QScrollArea>
#include <QtTest/qtestkeyboard.h>

using testing::ElementsAre;

namespace {

class LimitsTest : public ReadoutTest
{
protected:
    /// The controls with this name in the rows of a line, from the top.
    template <typename Control>
    QList<Control*> column(const QString& line, const QString& name) const
    {
        // Removed rows are deleted later by a posted event. Without running it, the search would
        // still find the controls of a removed row and shift the indices.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return rig.get<QWidget>(line).findChildren<Control*>(name);
    }

    // The new point gets the bottom row, hence last(). The boxes are looked up again for each
    // entry instead of being kept.
    void addPoint(const QString& line, const QString& mhz, const QString& value) const
    {
        rig.click(WindowRig::button(rig.get<QWidget>(line), "+ Add point"));
        rig.type(*column<QDoubleSpinBox>(line, "limitFreqSpin").last(), mhz);
        rig.type(*column<QDoubleSpinBox>(line, "limitValueSpin").last(), value);
    }

    /// Empty while it is hidden.
    QString badge(int slot = 0) const
    {
        QCoreApplication::processEvents();
        const auto& label = rig.get<QLabel>(pane(slot), "limitBadge");
        return label.isVisible() ? label.text() : QString();
    }

    QList<LimitPoint> line(LimitSide side) const { return rig.get<Limits>().line(side); }
};

TEST_F(LimitsTest, TestsTheAntennaAgainstAnSwrLine)
{
    measureAntenna();
    traces().setChart(1, 0);
    rig.click("Measure", "Enable limit test");
    choose("limitTraceCombo", "TR2 SWR");
    EXPECT_EQ(badge(), "");

    addPoint("upperLimit", "445", "2");
    // Entered after the higher frequency, yet the two points form one line from 425 to 445 MHz.
    addPoint("upperLimit", "425", "2");
    EXPECT_EQ(badge(), "PASS");

    // SWR 1.5 is |X| = 13.2 Ω, which the antenna keeps to from 429.7 to 440.4 MHz: 108 of the 201 points.
    for (QDoubleSpinBox* value : column<QDoubleSpinBox>("upperLimit", "limitValueSpin"))
        rig.type(*value, "1.5");
    // The line covers 201 points, of which 108 pass: 201 - 108 = 93. Points of the sweep outside
    // the line are not counted.
    EXPECT_EQ(badge(), "FAIL · 93");

    rig.click("Measure", "Enable limit test");
    EXPECT_EQ(badge(), "");
}

TEST_F(LimitsTest, GivesNoVerdictBeforeASweepAndANewOneWhenTheTraceChanges)
{
    rig.connectDevice();
    // A line of a single point holds over the whole sweep, which is why all 701 points can fail
    // further down.
    addPoint("lowerLimit", "435", "-20");
    rig.click("Measure", "Enable limit test");
    rig.restart();
    ASSERT_THAT(line(LimitSide::Lower), ElementsAre(LimitPoint{435e6, -20}));
    EXPECT_EQ(badge(), "");

    measureAntenna();
    EXPECT_EQ(badge(), "PASS");
    traces().setParameter(0, SParam::S21); // an antenna passes nothing on
    EXPECT_EQ(badge(), "FAIL · 701");
    // The limit stays at the number -20 but is now compared with a linear magnitude, which cannot
    // be negative, so everything passes.
    traces().setFormat(0, TraceFormat::Linear);
    EXPECT_EQ(badge(), "PASS");
    // Taken off its chart, TR1 can no longer be tested. The test passes to TR4, which shows S21 in
    // dB and fails as TR1 did.
    traces().setChart(0, -1);
    EXPECT_EQ(combo("limitTraceCombo").currentText(), "TR4 LOGMAG");
    EXPECT_EQ(badge(), "FAIL · 701");
}

// The response lies at -6.02 dB, so where a line reaches a point, -3 dB passes and -7 dB fails. A
// line from 120 to 180 MHz lies inside the sweep but touches neither of its points at 100 and 200,
// and so gives no verdict; one from 150 to 200 judges the last point alone.
TEST_F(LimitsTest, GivesNoVerdictWhenTheLinesReachNoValue)
{
    const auto halfWay = [](double) { return Complex(0.5); }; // −6.02 dB
    const auto gaps = [](double) { return Complex(kNaN, kNaN); };
    const struct
    {
        const char* what;
        std::function<Complex(double)> response;
        double startMHz;
        double stopMHz;
        int points;
        QList<double> upperMHz; ///< at −3 dB on the way in, and at −7 dB afterwards
        const char* badges[2];
    } cases[] = {
        {"a line beyond the sweep", halfWay, 400, 470, 71, {500, 600}, {"", ""}},
        {"a two-point sweep outside the line", halfWay, 100, 200, 2, {120, 180}, {"", ""}},
        {"a two-point sweep with one point on the line", halfWay, 100, 200, 2, {150, 200}, {"PASS", "FAIL · 1"}},
        {"a trace of gaps", gaps, 100, 200, 11, {150}, {"", ""}},
    };
    for (const auto& c : cases) {
        measure(c.response, c.startMHz, c.stopMHz, c.points);
        for (const double limitDb : {-3.0, -7.0}) {
            QJsonArray upper;
            for (const double mhz : c.upperMHz)
                upper.append(QJsonArray{mhz * 1e6, limitDb});
            // Imported after the measurement, so the verdict has to come from the sweep that is
            // already there.
            importSettings({{"limit", QJsonObject{{"enabled", true}, {"trace", 0}, {"upper", upper}}}});
            // The comparison serves as the index: false takes the first badge, for -3 dB, and true
            // the second, for -7 dB.
            EXPECT_EQ(badge(), QString(c.badges[limitDb == -7.0])) << c.what << " at " << limitDb << " dB";
        }
    }
}

TEST_F(LimitsTest, NeverNamesAnotherTraceThanTheTestedOne)
{
    traces().setFormat(0, TraceFormat::Smith);
    EXPECT_EQ(rig.get<Limits>().limitTrace(), 0);
    // A Smith trace is not in the list. The combo shows nothing, because selecting its first entry
    // would name a trace that is not the tested one.
    EXPECT_EQ(combo("limitTraceCombo").currentIndex(), -1);
    choose("limitTraceCombo", "TR4 LOGMAG");
    EXPECT_EQ(rig.get<Limits>().limitTrace(), 3);
}

TEST_F(LimitsTest, AddsEditsAndRemovesPoints)
{
    rig.setStimulus(100, 200, 101);
    addPoint("upperLimit", "110", "-3");
    addPoint("upperLimit", "120", "-4");
    rig.click(WindowRig::button(rig.get<QWidget>("upperLimit"), "+ Add point"));
    // A new point starts in the middle of the 100 to 200 MHz range with the value of the point
    // before it.
    EXPECT_EQ(line(LimitSide::Upper).last(), (LimitPoint{150e6, -4}));

    const QWidget* middleRow = column<QDoubleSpinBox>("upperLimit", "limitFreqSpin").at(1)->parentWidget();
    // Row 1 goes, so the point at 150 MHz moves up to index 1 and is the one that gets -5 below.
    rig.click(WindowRig::button(*middleRow, "Remove this point"));
    rig.type(*column<QDoubleSpinBox>("upperLimit", "limitValueSpin").at(1), "-5");
    EXPECT_THAT(line(LimitSide::Upper), ElementsAre(LimitPoint{110e6, -3}, LimitPoint{150e6, -5}));
    EXPECT_THAT(line(LimitSide::Lower), testing::IsEmpty());
}

TEST_F(LimitsTest, KeepsAFinerFrequencyThanItsBoxShows)
{
    importSettings({{"limit", QJsonObject{{"upper", QJsonArray{QJsonArray{12345678.9, 1}, QJsonArray{2e7, 1}}}}}});
    QDoubleSpinBox& frequency = *column<QDoubleSpinBox>("upperLimit", "limitFreqSpin").first();
    EXPECT_EQ(frequency.text(), "12.34568 MHz");
    rig.type(*column<QDoubleSpinBox>("upperLimit", "limitValueSpin").first(), "2");
    // The box shows five decimals. If Enter without an edit wrote them back, 12345678.9 Hz would
    // become 12345680 Hz. Editing the value in the same row must not do so either.
    QTest::keyClick(&frequency, Qt::Key_Return);
    EXPECT_EQ(line(LimitSide::Upper).first(), (LimitPoint{12345678.9, 2}));
}

TEST_F(LimitsTest, FilledPanelsFitTheirWidthInEveryLanguage)
{
    measureAntenna();
    traces().setFormat(0, TraceFormat::UnwrappedPhase);
    // The scroll bar takes its width from the viewport, and the long numbers make the rows as wide
    // as they get in use.
    for (int i = 0; i < 12; ++i) // enough for a scroll bar
        addPoint("upperLimit", "7000", "-1000000000");
    for (const LanguageInfo& language : languageTable()) {
        rig.get<Appearance>().setUiLanguage(language.code);
        for (const char* title : {"Markers", "Measure"}) {
            const auto& area = rig.get<QScrollArea>(rig.panel(title));
            QCoreApplication::processEvents();
            EXPECT_LE(area.widget()->minimumSizeHint().width(), area.viewport()->width())
                << title << " in " << language.code.toStdString();
        }
    }
}

// The distance between the ends of the upper line overflows a double, and the two lower points
// share one frequency, so their distance is zero. Entries that are not a pair of numbers are mixed
// in. The verdict must still be PASS, and a trace index out of range falls back to TR1.
TEST_F(LimitsTest, SurvivesWildValuesFromASettingsFile)
{
    measureAntenna();
    const QJsonArray upper{QJsonArray{-1e308, 1e308}, "x", QJsonArray{1e308, 1e308}, QJsonArray{0, 1e308}};
    const QJsonArray lower{QJsonArray{435e6, -1e308}, QJsonArray{435e6, -1e308}, QJsonArray{}};
    for (const int trace : {-5, 99}) {
        importSettings({{"limit", QJsonObject{{"enabled", true}, {"trace", trace}, {"upper", upper}, {"lower", lower}}},
                        {"measure", QJsonObject{{"mode", trace}, {"vf", trace}}}});
        rig.sweep();
        // Painting the whole window makes the charts draw the extreme lines too.
        rig.window().grab();
        EXPECT_EQ(combo("limitTraceCombo").currentText(), "TR1 LOGMAG");
        EXPECT_EQ(combo("analysisCombo").currentText(), "Off");
        EXPECT_EQ(badge(), "PASS");
    }
}

} // namespace
