/*
 * Tests the markers from their arithmetic up to the panel, the table and the chart. Two tests call
 * the parser and the range calculation directly; the others work the application window, in which
 * a sweep is measured first and a marker is then moved by typing, searching, tracking, dragging or
 * menus. The selected marker is the one that the frequency field and the panel buttons act on, so
 * place() clicks the marker's button before it types. After measureAntenna() the sweep runs from
 * 400 to 470 MHz in steps of 0.1 MHz, which makes point 350 the one at 435 MHz.
 */
#include "app/calibration/calibration_state.h"
#include "app/charts/rect_plot.h"
#include "app/sweep/stimulus.h"
#include "app/views/marker_operations.h"
#include "app/views/marker_table.h"
#include "core/base/units.h"
#include "tests/app/views/readout_bench.h"

#include <QtTest/qtestkeyboard.h>
#include <QtTest/qtestmouse.h>

using testing::_;
using testing::ElementsAre;

namespace {

class MarkersTest : public ReadoutTest
{
protected:
    MarkerTable& table() const { return rig.get<MarkerTable>(); }
    QLineEdit& frequencyEdit() const { return rig.get<QLineEdit>("markerFreqEdit"); }
    void press(const QString& english) const { rig.click("Markers", english); }
    double selectedMHz() const { return markers().selected().freq / kHzPerMHz; }

    QAbstractButton& markerButton(int number) const
    {
        // The panel's tools share one object name, so a marker button is found by its place: the
        // marker buttons have to come first, in the order of their numbers.
        return *rig.panel("Markers").findChildren<QToolButton*>("panelTool").at(number - 1);
    }

    void place(int number, const QString& text) const
    {
        rig.click(markerButton(number));
        rig.type(frequencyEdit(), text);
    }

    QStringList row(int index) const
    {
        QStringList texts;
        for (int column = 0; column < table().columnCount(); ++column)
            texts.append(table().item(index, column)->text());
        return texts;
    }

    QStringList names() const
    {
        QStringList texts;
        for (int index = 0; index < table().rowCount(); ++index)
            texts.append(row(index).first());
        return texts;
    }

    /// Where TR1 is at this sweep point.
    QPoint onTrace(int point) const
    {
        // The pixel position is right only for the current layout and frame, so both are brought
        // up to date before it is asked for.
        QCoreApplication::processEvents();
        plot().replot();
        return plot().pixelOfPoint(plot().frame().traces.first(), point).value().toPoint();
    }
    RectPlot& plot() const { return rig.get<RectPlot>(pane()); }

    /// Clicks an entry of the menu that is about to open, and returns all its entries.
    static QStringList pickFromMenu(const QString& text)
    {
        QMenu* menu = nullptr;
        if (!waitUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }))
            return {};
        QStringList entries;
        // The texts are copied before an entry is chosen, because choosing closes the menu. A text
        // that is not there gives index -1 and a null action, so Return then has nothing to
        // trigger.
        for (const QAction* action : menu->actions())
            entries.append(action->text());
        menu->setActiveAction(menu->actions().value(entries.indexOf(text)));
        QTest::keyClick(menu, Qt::Key_Return);
        return entries;
    }
};

TEST(MarkerFrequency, IsMegahertzUnlessItHasAUnit)
{
    // A bare number is in megahertz, exponent included: 1e3 is 1000 MHz, or 1e9 Hz. The parser
    // lets a negative frequency through.
    for (const auto& [text, hz] : {std::pair{" 433 ", 433e6},
                                   {"433M", 433e6},
                                   {"2.4 GHz", 2.4e9},
                                   {"10k", 1e4},
                                   {"1e3", 1e9},
                                   {"5 Hz", 5.0},
                                   {"-5", -5e6}})
        EXPECT_EQ(parseMarkerFrequency(text), hz) << text;
    // 1e308 is a valid double, but it overflows once it is turned from megahertz into hertz.
    for (const char* text : {"", "abc", "12x", "1e308", "nan", "inf"})
        EXPECT_EQ(parseMarkerFrequency(text), std::nullopt) << text;
}

TEST(MarkerRange, KeepsASpanAndStaysAboveTenKilohertz)
{
    using enum MarkerOperation;
    const RangeHz range{1e6, 2e6};
    // The marker lies beyond the old stop of 2 MHz, so the stop moves to 1 kHz above the new
    // start. To stop does the same downwards.
    EXPECT_EQ(rangeFromMarker(ToStart, range, 3e6, {}), (RangeHz{3e6, 3.001e6}));
    EXPECT_EQ(rangeFromMarker(ToStop, range, 5e5, {}), (RangeHz{4.99e5, 5e5}));
    // The span of 1 MHz around 5 kHz would start at -495 kHz. The start is held at 10 kHz, and the
    // stop stays at 505 kHz.
    EXPECT_EQ(rangeFromMarker(ToCentre, range, 5e3, {}), (RangeHz{1e4, 5.05e5}));
    // A range without width is widened to 1 kHz around the marker.
    EXPECT_EQ(rangeFromMarker(ToCentre, {1e6, 1e6}, 1e6, {}), (RangeHz{999'500, 1'000'500}));
    // Without a reference marker the other end is the centre of the range, 1.5 MHz. A marker on
    // that centre leaves no span, hence no range.
    EXPECT_EQ(rangeFromMarker(ToSpan, range, 1.2e6, {}), (RangeHz{1.2e6, 1.5e6}));
    EXPECT_EQ(rangeFromMarker(ToSpan, range, 1.5e6, {}), std::nullopt);
}

TEST_F(MarkersTest, ReadsRelativeToATrackingReference)
{
    measureAntenna();
    choose("trackingCombo", "Min");
    press("Δ ref");
    place(2, "445");
    EXPECT_THAT(row(0), ElementsAre("Δref ℃", "435.000000 MHz", "-17.31 dB", _, _));
    // The difference to the reference: 445 - 435 MHz, and -10.58 - (-17.31) = 6.73 dB.
    EXPECT_THAT(row(1), ElementsAre("M2", "Δ 10.00 MHz", "Δ 6.73 dB", _, _));
    EXPECT_THAT(row(1).at(3).toStdString(), testing::StartsWith("38.00 + j24.18 Ω")); // the Smith chart's, absolute
    EXPECT_THAT(rig.get<QLabel>("markerSummary").text().toStdString(), testing::HasSubstr("TR1 S11&nbsp; Δ 6.73 dB"));
    // The pane gets the number of the marker, its sweep point and whether it is the reference: 445
    // MHz is point 450.
    EXPECT_THAT(pane().inputs().markers.all, ElementsAre(PaneMarker{1, 350, true}, PaneMarker{2, 450, false}));

    // The check box leaves the reference assigned, but without effect.
    rig.click(markerButton(1));
    // Switching the reference off makes M2 read absolute values, though button 1 keeps its Δ.
    press("Enabled");
    EXPECT_THAT(row(0), ElementsAre("M2", "445.000000 MHz", "-10.58 dB", _, _));
    EXPECT_EQ(markerButton(1).text(), "Δ1");
    EXPECT_EQ(rig.get<QLabel>("markerSummary").text(), "");

    // Unlike the check box, this gives up the reference as well.
    press("All off");
    EXPECT_EQ(table().rowCount(), 0);
    EXPECT_FALSE(rig.get<QAbstractButton>("deltaRefButton").isChecked());
}

TEST_F(MarkersTest, AClickSelectsAndADoubleClickSwitches)
{
    measureAntenna();
    rig.click(markerButton(3));
    // A second click on the same button must leave the marker on and selected.
    rig.click(markerButton(3));
    for (int number = 1; number <= kMarkerCount; ++number)
        EXPECT_EQ(markerButton(number).isChecked(), number == 3);
    EXPECT_EQ(frequencyEdit().text(), "435.000000 MHz");

    const auto doubleClick = [this](int number) {
        rig.click(markerButton(number));
        QTest::mouseDClick(&markerButton(number), Qt::LeftButton);
    };
    // A double click reverses the state from before its first click. Marker 3 was on and goes off;
    // marker 4 was off and ends up on, although a single click already switches a marker on.
    doubleClick(3);
    EXPECT_THAT(names(), ElementsAre("M1"));
    EXPECT_EQ(frequencyEdit().text(), "");
    doubleClick(4);
    EXPECT_THAT(names(), ElementsAre("M1", "M4"));

    QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, table().visualItemRect(table().item(0, 1)).center());
    EXPECT_TRUE(markerButton(1).isChecked());
}

TEST_F(MarkersTest, AppliesOnlyAFrequencyThatWasTyped)
{
    measureAntenna();
    choose("trackingCombo", "Min");
    // The field shows the frequency of the tracked marker. Enter on this untouched text must not
    // count as an entry, since an entry ends the tracking, as 0.41G does below.
    QTest::keyClick(&frequencyEdit(), Qt::Key_Return);
    rig.type(frequencyEdit(), "12x");
    EXPECT_THAT(names(), ElementsAre("M1 ℃"));
    EXPECT_EQ(selectedMHz(), 435);

    rig.type(frequencyEdit(), "0.41G");
    EXPECT_EQ(selectedMHz(), 410);
    EXPECT_EQ(combo("trackingCombo").currentText(), "No tracking");
}

TEST_F(MarkersTest, TypingOutlastsASweepAndNeverMovesAnotherMarker)
{
    measureAntenna();
    place(2, "420");
    rig.panel("Markers").activateWindow();
    frequencyEdit().setFocus();
    // The window gets the focus through events, and the field counts as being edited only once it
    // has it.
    ASSERT_TRUE(waitUntil([this] { return frequencyEdit().hasFocus(); }));
    frequencyEdit().selectAll();
    QTest::keyClicks(&frequencyEdit(), "44");
    rig.sweep();
    EXPECT_EQ(frequencyEdit().text(), "44");

    // The unfinished 44 belonged to marker 2. It is discarded on the change to marker 1, and
    // losing the focus afterwards must not apply it there.
    rig.click(markerButton(1));
    EXPECT_EQ(frequencyEdit().text(), "455.000000 MHz");
    frequencyEdit().clearFocus();
    EXPECT_EQ(selectedMHz(), 455);
}

TEST_F(MarkersTest, StepsByPointsAndStopsAtTheEnds)
{
    measureAntenna();
    // Lies between two sweep points. One step right gives 400.2, and three steps left give 400.1,
    // 400.0 and again 400.0.
    place(1, "400.12");
    press("▶");
    EXPECT_DOUBLE_EQ(selectedMHz(), 400.2);
    for (int i = 0; i < 3; ++i)
        press("◀");
    EXPECT_EQ(selectedMHz(), 400);
}

TEST_F(MarkersTest, SearchesAndTracksItsTrace)
{
    // Peaks at every 20 MHz and valleys between them, on a rising slope.
    const auto ripple = [](double hz) { return Complex(0.3 + 0.2 * std::cos(kTwoPi * hz / 20e6) + hz * 1e-10); };
    // The slope adds 0.002 from one peak to the next, which makes 180 MHz the highest peak and 110
    // MHz the lowest valley in the range.
    measure(ripple, 105, 195, 91);
    choose("markerTraceCombo", "TR3 S11 SMITH");
    for (const auto& [search, tracking, mhz] : {std::tuple{"Max", "Max", 180},
                                                {"Min", "Min", 110},
                                                {"Peak left", "Peak ◀", 140},
                                                {"Peak right", "Peak ▶", 160},
                                                {"Valley left", "Valley ◀", 130},
                                                {"Valley right", "Valley ▶", 150}}) {
        place(1, "145");
        choose("searchKindCombo", search);
        press("Search");
        EXPECT_NEAR(selectedMHz(), mhz, 1e-6) << search;
        // Back to 145 MHz, so that the tracking has to find the place by itself and not profit
        // from the search before it.
        place(1, "145");
        choose("trackingCombo", tracking);
        EXPECT_NEAR(selectedMHz(), mhz, 1e-6) << tracking;
    }
    measure(ripple, 205, 305, 101); // left outside, it searches on from the middle
    // The last tracking goes to the next valley on the right. From the middle at 255 MHz that is
    // 270.
    EXPECT_NEAR(selectedMHz(), 270, 1e-6);

    // TR3 leaves its chart, so the markers fall back to TR1, and the table column it had now
    // belongs to TR4.
    traces().setChart(2, -1);
    EXPECT_EQ(combo("markerTraceCombo").currentText(), "TR1 S11 LOGMAG");
    EXPECT_EQ(table().horizontalHeaderItem(3)->toolTip(), "TR4 S21 LOGMAG");
}

TEST_F(MarkersTest, SetsTheRangeAndStaysOnItsEnd)
{
    measure([](double) { return 0.5; }, 100, 200, 4);
    // Reads the range from the swept data, so the operation must have led to a sweep and not
    // merely to new settings.
    const auto sweptAfter = [this](const QString& operation) {
        rig.awaitSweep([&] { press(operation); });
        return RangeHz{markers().data().first().freq, markers().data().last().freq};
    };
    markers().placeMarker(2);
    EXPECT_EQ(sweptAfter("To start"), (RangeHz{166'666'667, 200e6}));
    // The range starts on a whole hertz, a third of a hertz above the marker. The marker keeps its
    // exact frequency and does not jump although it now lies just outside.
    EXPECT_NEAR(selectedMHz(), 500.0 / 3, 1e-9);

    rig.setStimulus(100, 200, 101);
    place(1, "180");
    EXPECT_EQ(sweptAfter("To stop"), (RangeHz{100e6, 180e6}));
    // Keeps the span of 80 MHz from the step before and puts it around 180 MHz.
    EXPECT_EQ(sweptAfter("To centre"), (RangeHz{140e6, 220e6}));
    press("Δ ref");
    place(2, "150");
    // Marker 1 at 180 MHz is the reference and marker 2 is at 150 MHz; the lower one becomes the
    // start.
    EXPECT_EQ(sweptAfter("To span"), (RangeHz{150e6, 180e6}));
}

TEST_F(MarkersTest, ToDelayFlattensThePhaseOfTheCable)
{
    measure(SimDut::Cable, 10, 500, 401);
    press("To delay");
    for (const SweepPoint& point : markers().data())
        ASSERT_NEAR(std::arg(point.s11), 0, 1e-3) << point.freq;
    // The wave runs through 3 m of cable there and back at 1.98e8 m/s, which takes about 30.3 ns.
    EXPECT_NEAR(rig.get<QDoubleSpinBox>("s11DelaySpin").value(), 2 * 3 / 1.98e8, 1e-12);
    EXPECT_GT(rig.get<QDoubleSpinBox>("s11ExtensionSpin").value(), 2.9);
}

TEST_F(MarkersTest, ToDelayAddsNothingInZeroSpan)
{
    // The phase turns from point to point while the frequency stands still. A delay is phase over
    // frequency, so there is none to derive, and the port extension must stay as it was.
    measure([turn = 0.0](double) mutable { return std::polar(0.5, turn += 0.01); }, 100, 100, 11);
    press("To delay");
    EXPECT_EQ(rig.get<CalibrationState>().portExtension(), PortExtension());
}

TEST_F(MarkersTest, IsPlacedAddedAndDeletedOnTheChart)
{
    measure(SimDut::Antenna, 400, 470, 71);
    // Point 10 of this coarser sweep is at 410 MHz, its steps being 1 MHz.
    QTest::mouseDClick(&plot(), Qt::LeftButton, {}, onTrace(10));
    EXPECT_EQ(selectedMHz(), 410);

    QTest::mouseClick(&plot(), Qt::RightButton, {}, onTrace(60));
    EXPECT_THAT(pickFromMenu("Add marker"), ElementsAre("Add marker"));
    EXPECT_THAT(row(1), ElementsAre("M2", "460.000000 MHz", _, _, _));

    QTest::mouseClick(&plot(), Qt::RightButton, {}, onTrace(10));
    // The entry for deleting appears because the click is on a marker. M2 keeps its number when M1
    // goes.
    EXPECT_THAT(pickFromMenu("Delete M1"), ElementsAre("Add marker", "Delete M1"));
    EXPECT_THAT(names(), ElementsAre("M2"));
}

TEST_F(MarkersTest, IsAddedAndDeletedInTheTable)
{
    measureAntenna();
    press("Δ ref");
    const auto pickOnFirstRow = [this](const QString& entry) {
        const QPoint pos = table().visualItemRect(table().item(0, 0)).center();
        // The event is sent straight to the viewport, which needs the position in its own
        // coordinates and on the screen.
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, table().viewport()->mapToGlobal(pos));
        QApplication::sendEvent(table().viewport(), &event);
        return pickFromMenu(entry);
    };
    for (int i = 0; i < kMarkerCount; ++i) // one more than there is room for
        pickOnFirstRow("Add marker");
    EXPECT_EQ(table().rowCount(), kMarkerCount);
    // A marker added in the table has no clicked frequency and lands in the middle of the sweep.
    EXPECT_EQ(selectedMHz(), 435);

    // M1 was the reference, which must not outlive it.
    pickOnFirstRow("Delete M1");
    EXPECT_EQ(markers().deltaRef(), -1);
    EXPECT_THAT(pickOnFirstRow("Delete M2"), ElementsAre("Add marker", "Delete M2"));
    EXPECT_EQ(names().first(), "M3");
}

TEST_F(MarkersTest, DraggingKeepsTheTrackingAndRecomputesNoValues)
{
    measureAntenna();
    choose("trackingCombo", "Min");
    // This copy shares its data with the original, so isSharedWith() below fails if dragging has
    // computed the values anew.
    const QList<double> values = markers().traceValues(0);
    emit pane().markerDragged(100);
    EXPECT_THAT(row(0), ElementsAre("M1 ℃", "410.000000 MHz", _, _, _));
    EXPECT_TRUE(markers().traceValues(0).isSharedWith(values));
    // The tracking was kept through the drag to point 100, so the next sweep takes the marker back
    // to the minimum.
    rig.sweep();
    EXPECT_EQ(selectedMHz(), 435);
}

TEST_F(MarkersTest, HeadsEachColumnInTheColourOfItsTrace)
{
    traces().setColor(2, Qt::red);
    traces().setColor(3, Qt::green);
    // Without TR1 the value columns start with TR3 at index 2, which is red, followed by TR4 in
    // green.
    traces().setChart(0, -1);
    QHeaderView& header = *table().horizontalHeader();
    const auto showsGreen = [&](int column) {
        const QRect section(header.sectionViewportPosition(column), 0, header.sectionSize(column), header.height());
        const QImage image = header.grab(section).toImage();
        for (int i = 0; i < image.width() * image.height(); ++i) {
            const QColor pixel = image.pixelColor(i % image.width(), i / image.width());
            if (pixel.green() > std::max(pixel.red(), pixel.blue()) + 100)
                return true;
        }
        return false;
    };
    EXPECT_FALSE(showsGreen(2));
    EXPECT_TRUE(showsGreen(3));
}

TEST_F(MarkersTest, DoesNothingWithoutASweep)
{
    // Remembered so that the range operations can be shown to leave the stimulus alone when there
    // is no sweep to work on.
    const double startMHz = rig.get<Stimulus>().startMHz();
    for (const char* button : {"◀", "▶", "Search", "To start", "To stop", "To centre", "To span", "To delay"})
        press(button);
    choose("trackingCombo", "Max");
    EXPECT_EQ(selectedMHz(), 455);
    EXPECT_EQ(rig.get<Stimulus>().startMHz(), startMHz);
    EXPECT_EQ(table().rowCount(), 0);
}

TEST_F(MarkersTest, SurvivesWildValuesFromASettingsFile)
{
    measureAntenna();
    const auto marker = [](double hz, int index) {
        return QJsonObject{{"on", true}, {"hz", hz}, {"trace", index}, {"tracking", index}};
    };
    importSettings({{"markers", QJsonArray{marker(1e308, 99), marker(-1e308, -5), "x"}}, {"deltaRef", 9}});
    // Impossible frequencies end up in the middle of the sweep. The bad trace and tracking numbers
    // are dropped as well: the values are those of TR1, and no tracking sign follows the name.
    EXPECT_THAT(row(0), ElementsAre("M1", "435.000000 MHz", "-17.31 dB", _, _));
    EXPECT_THAT(row(1), ElementsAre("M2", "435.000000 MHz", "-17.31 dB", _, _));

    importSettings({{"deltaRef", 3}}); // which is off
    EXPECT_EQ(markers().deltaRef(), -1);
}

} // namespace
