/*
 * Works the Display panel through its controls, found by object name, and checks what reaches the
 * trace list, the pane inputs and the drawn frame. A choice goes from the control into the trace,
 * option, memory or reference model and from there to the charts; several tests also change a
 * model directly to see the panel follow. GoogleTest builds the fixture anew for each test, so
 * every test starts from the default traces. Answers for a dialog have to be in prompts before the
 * click that opens it.
 */
#include "app/charts/plot_frame.h"
#include "app/ui/translate.h"
#include "app/views/color_button.h"
#include "core/files/touchstone.h"
#include "tests/app/views/display_bench.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

namespace {

using testing::Contains;
using testing::DoubleNear;
using testing::Each;
using testing::Not;
using testing::Pointwise;

class DisplayPanelTest : public DisplayTest
{
protected:
    // Takes the number shown on the button, so trace(4) reads index 3; the setters of the list,
    // such as setColor(0, ...), count from 0.
    const Trace& trace(int number) const { return traces.traces().at(number - 1); }

    // Writes the text into the temporary folder and sends the file through the import button. The
    // default text is two rows of frequency, real and imaginary part, whatever extension the name
    // has.
    void import(const QString& name, const QString& text = "# MHz S RI\n100 0.5 0\n200 0.1 0\n")
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        // The import opens the file by its path, so the buffered text has to be on disk before the
        // click.
        file.close();
        prompts.paths = {file.fileName()};
        click("importReferenceButton");
    }

    // The index counts the rows from the top, and the row must exist. A null name matches any
    // child of the type, so a name is needed where a row could have several, as with the push
    // buttons.
    template <typename Control>
    Control& inReferenceRow(int index, const QString& name = {}) const
    {
        return *control<QWidget>("referenceListWidget").layout()->itemAt(index)->widget()->findChild<Control*>(name);
    }

    // Deletes its files at the end of the test, before the panel and the references of the base
    // fixture are destroyed.
    QTemporaryDir folder;
};

TEST_F(DisplayPanelTest, FormatsFollowTheParameter)
{
    choose("traceFormatCombo", "SWR", 1);
    EXPECT_EQ(trace(1).scale(), TraceScale(0.5, 1, 0, false));
    EXPECT_THAT(items("traceFormatCombo", 1), Not(Contains("GAIN")));

    // S21 has no SWR, so the trace falls back to LOGMAG. Its scale stays as the SWR choice left
    // it: 0.5 per division, reference 1 at position 0.
    choose("traceParamCombo", "S21", 1);
    EXPECT_EQ(chosen("traceFormatCombo", 1), "LOGMAG");
    EXPECT_EQ(trace(1).scale(), TraceScale(0.5, 1, 0, false));
    EXPECT_EQ(items("traceFormatCombo", 1).size(), kTraceFormatCount - 3);
    EXPECT_THAT(items("traceFormatCombo", 1), Contains("GAIN"));
}

TEST_F(DisplayPanelTest, AOnePortDeviceTakesTheReverseParametersAway)
{
    choose("traceParamCombo", "S22", 2);
    connectDevice();
    traces.followDevice();
    EXPECT_EQ(items("traceParamCombo", 8), QStringList({"S11", "S21"}));
    EXPECT_EQ(chosen("traceParamCombo", 2) + chosen("traceFormatCombo", 2), "S21LOGMAG");

    // Settings may bring in a parameter that the connected device lacks. The trace keeps S12 and
    // the combo goes blank instead of naming another parameter; once the device is gone and the
    // list is long again, S12 shows.
    apply(defaultSettings(Profile::Sabrel));
    EXPECT_EQ(trace(3).ch, SParam::S12);
    EXPECT_EQ(chosen("traceParamCombo", 3), "");

    disconnectDevice();
    traces.followDevice();
    EXPECT_EQ(chosen("traceParamCombo", 3), "S12");
}

TEST_F(DisplayPanelTest, ATraceWaitsOnAChartThatTheLayoutLacks)
{
    EXPECT_EQ(items("traceChartCombo", 2), QStringList({"Off", "C1", "C2"}));
    choose("layoutCombo", "Four charts (2x2)");
    choose("traceChartCombo", "C4", 2);
    // C4 exists in neither of the next two layouts. Trace 2 keeps it as its chart and is not moved
    // to another pane, so the second pane still starts with trace 3.
    choose("layoutCombo", "Single chart");
    choose("layoutCombo", "Top-bottom");
    EXPECT_EQ(chosen("traceChartCombo", 2), "C4");
    EXPECT_EQ(pane(1).inputs().traces.first().number, 3);

    // Changing the parameter ends the wait: the trace goes to Off because the layout has no C4.
    choose("traceParamCombo", "S22", 2);
    EXPECT_EQ(chosen("traceChartCombo", 2), "Off");
}

TEST_F(DisplayPanelTest, AChosenColourReachesTheChartAndCancellingChangesNothing)
{
    // No colour is scripted yet, so the dialog counts as cancelled. It was offered the present
    // colour of the trace, which must remain.
    click("traceColorButton", 1);
    EXPECT_EQ(prompts.shown.last().text, "#e8c547");
    EXPECT_EQ(trace(1).color.name(), "#e8c547");
    prompts.colors = {Qt::red};
    click("traceColorButton", 1);
    EXPECT_EQ(pane(0).inputs().traces.first().color, Qt::red);
}

TEST_F(DisplayPanelTest, TheScaleBoxEditsTheActiveTrace)
{
    click("traceButton", 3);
    EXPECT_TRUE(control<QWidget>("scaleGroup").isHidden());
    click("traceButton", 4);
    // The second click lands on a button that is already checked and must not uncheck it, since
    // one trace has to stay active.
    click("traceButton", 4);
    EXPECT_TRUE(control<QPushButton>("traceButton", 4).isChecked());
    EXPECT_FALSE(control<QPushButton>("traceButton", 3).isChecked());
    EXPECT_TRUE(control<QWidget>("scaleGroup").isVisible());
    EXPECT_EQ(control<QLabel>("perDivLabel").text(), "Scale/div dB");

    type("perDivSpin", "2.5");
    // A decimal comma is accepted like a point: -7,5 becomes -7.5.
    type("refValueSpin", "-7,5");
    type("refPosSpin", "6");
    EXPECT_EQ(pane(0).inputs().traces.last().scale(), TraceScale(2.5, -7.5, 6, false));
    // No sweep has been made, so there is nothing to fit: auto scale stays on, and switching it
    // off brings back the typed 2.5, -7.5 and 6.
    click("autoOnceButton");
    EXPECT_TRUE(trace(4).autoScale && control<QCheckBox>("autoScaleCheck").isChecked());
    click("autoScaleCheck");
    EXPECT_EQ(trace(4).scale(), TraceScale(2.5, -7.5, 6, false));
    click("defaultScaleButton");
    EXPECT_EQ(trace(4).scale(), TraceScale(10, 0, 11, false));
}

TEST_F(DisplayPanelTest, TinyScalesAreKeptShownAndAccepted)
{
    choose("traceFormatCombo", "SERIES C", 1);
    EXPECT_EQ(control<QDoubleSpinBox>("perDivSpin").text(), "1e-11");
    type("perDivSpin", "1e-12");
    type("refValueSpin", "0.0000000000047");
    EXPECT_EQ(trace(1).scale(), TraceScale(1e-12, 4.7e-12, 6, true));
    // Zero, a negative step, an unfinished exponent and a huge step are refused, and the last good
    // value of 1e-12 stays.
    for (const char* refused : {"0", "-1", "1e", "1e99"}) {
        type("perDivSpin", refused);
        EXPECT_EQ(trace(1).perDiv, 1e-12) << refused;
    }

    // None of these can be shown exactly.
    const TraceScale odd{1e-15, 1.0 / 3, 40.123, false};
    traces.setScale(0, odd);
    // Enter without typing must not write the rounded text back, or 1/3 would turn into the few
    // digits that the box shows.
    for (const char* name : {"perDivSpin", "refValueSpin", "refPosSpin"})
        QTest::keyClick(&control<QWidget>(name), Qt::Key_Return);
    click("autoScaleCheck");
    click("autoScaleCheck");
    EXPECT_EQ(trace(1).scale(), odd);
}

TEST_F(DisplayPanelTest, AnUnchangedSweepIsZeroDbOverItsMemory)
{
    click("storeMemoryA");
    EXPECT_EQ(items("memoryCombo"), QStringList{"No memory"}) << "there was no sweep to store";
    // The offset applies to the stored memory as well as to the live data. Were it on one side
    // alone, the ratio below would be 3.1 dB off instead of 0.
    calibration.setPortExtension({.s21OffsetDb = 3.1});
    sweep();
    click("storeMemoryC");
    click("storeMemoryA");
    EXPECT_EQ(items("memoryCombo"), QStringList({"No memory", "Memory A", "Memory C"}));

    click("traceButton", 4);
    choose("memoryCombo", "Memory C");
    choose("memoryModeCombo", "Data / memory");
    EXPECT_EQ(control<QLabel>("memoryLabel").text(), "TR4 shows");
    EXPECT_THAT(frame(0).traceNumbered(4)->values, Each(0.0));

    // The second sweep is twice as strong. The trace returns to its slot once that is filled again.
    sweep();
    // Memory C still holds the first sweep, and twice the amplitude is 20·log10(2) = 6.0206 dB.
    EXPECT_THAT(frame(0).traceNumbered(4)->values, Each(DoubleNear(6.0206, 1e-4)));
    click("clearMemoryC");
    EXPECT_EQ(chosen("memoryCombo"), "No memory");
    // The slot now takes the second sweep, so the ratio is 0 dB again without choosing the memory
    // a second time.
    click("storeMemoryC");
    EXPECT_THAT(frame(0).traceNumbered(4)->values, Each(0.0));

    click("traceButton", 1);
    EXPECT_EQ(chosen("memoryCombo") + chosen("memoryModeCombo"), "No memoryData");
    click("traceButton", 4);
    choose("memoryCombo", "No memory");
    EXPECT_EQ(chosen("memoryModeCombo"), "Data");
    memories.clearAll();
    EXPECT_EQ(items("memoryCombo"), QStringList{"No memory"});
}

TEST_F(DisplayPanelTest, TheMemoryLabelNamesTheActiveTraceInEveryLanguage)
{
    // Russian and Ukrainian put the trace name last, so it cannot simply be set in front of a
    // translated word.
    const std::pair<const char*, const char*> cases[] = {
        {"zh", "TR7 显示"},     {"es", "TR7 muestra"}, {"fr", "TR7 affiche"}, {"pt", "TR7 mostra"},
        {"ru", "На TR7"},       {"ja", "TR7 の表示"},  {"ko", "TR7 표시"},    {"de", "TR7 zeigt"},
        {"pl", "TR7 pokazuje"}, {"uk", "На TR7"},      {"nl", "TR7 toont"},   {"en", "TR7 shows"},
    };
    const auto& label = control<QLabel>("memoryLabel");
    EXPECT_EQ(label.text(), "TR1 shows");
    click("traceButton", 7);
    for (const auto& [code, shown] : cases) {
        setLanguage(languageFromCode(code));
        retranslateWidgets(&window);
        EXPECT_EQ(label.text(), shown) << code;
    }
    // Nothing is retranslated here: the click itself has to build the label in the new language.
    setLanguage(languageFromCode("de"));
    click("traceButton", 1);
    EXPECT_EQ(label.text(), "TR1 zeigt");
}

TEST_F(DisplayPanelTest, AnExportedSweepLiesOnItsTraceAsAReference)
{
    ASSERT_TRUE(service.openSimulator(SimDut::Antenna));
    sweeps.adoptDevice();
    stimulus.setStimulusRange(420, 450);
    sweep();
    import("antenna.S1P", writeS1p(calibration.correctedData(), TouchstoneFormat::DB, {}));

    // The reference has no scale of its own. It is converted to the format of the trace and takes
    // over its bottom and step, otherwise equal values would be drawn at different heights. The
    // tolerances allow for the digits lost in the text file.
    for (const char* format : {"SWR", "LOGMAG"}) {
        choose("traceFormatCombo", format, 1);
        const QList<PlotCurve>& curves = frame(0).curves;
        ASSERT_EQ(curves.size(), 3) << "two traces and the S11 of the reference";
        EXPECT_THAT(curves.last().keys, Pointwise(DoubleNear(1e-6), curves.first().keys));
        EXPECT_THAT(curves.last().values, Pointwise(DoubleNear(1e-4), curves.first().values)) << format;
        EXPECT_EQ(curves.last().scale.bottom, curves.first().scale.bottom);
        EXPECT_EQ(curves.last().scale.perDiv, curves.first().scale.perDiv);
    }
}

TEST_F(DisplayPanelTest, ReferenceRowsEditTheirOwnFile)
{
    for (const char* name : {"a.s1p", "<b>b.s2p", "c.s2p", "d.s2p", "e.s2p"})
        import(name);
    const auto drawn = [&] {
        QStringList list;
        for (const PaneReference& each : pane(0).inputs().references)
            list.append(each.color.name() + (each.showS11 ? " S11" : "") + (each.showS21 ? " S21" : ""));
        return list;
    };
    // Five imports leave four references, the oldest having been dropped. The last two share a
    // colour, so a colour does not identify a file.
    EXPECT_EQ(drawn(), QStringList({"#6ac0ff S11 S21", "#ff9a60 S11 S21", "#b0ff90 S11 S21", "#b0ff90 S11 S21"}));
    EXPECT_EQ(inReferenceRow<QLineEdit>(0).text(), "<b>b.s2p");
    // A tool tip can be read as rich text, so the name is escaped there; the line edit shows it as
    // it is.
    EXPECT_THAT(inReferenceRow<QLineEdit>(0).toolTip().toStdString(), testing::HasSubstr("&lt;b&gt;"));

    // Rows 0 to 3 are b, c, d and e. Here c is switched off, d shows S21 and is renamed, e turns
    // red and b is removed, which comes last because it moves the other rows up. The pane then
    // gets d and e, while c keeps row 0.
    inReferenceRow<QComboBox>(1).setCurrentText("Off");
    inReferenceRow<QComboBox>(2).setCurrentText("S21");
    inReferenceRow<QLineEdit>(2).setText("golden");
    prompts.colors = {Qt::red};
    inReferenceRow<ColorButton>(3).click();
    inReferenceRow<QPushButton>(0, "removeReferenceButton").click();
    EXPECT_EQ(drawn(), QStringList({"#b0ff90 S21", "#ff0000 S11 S21"}));
    EXPECT_EQ(inReferenceRow<QComboBox>(0).currentText(), "Off");
    EXPECT_EQ(inReferenceRow<QLineEdit>(1).text(), "golden");

    references.clearAll();
    EXPECT_TRUE(drawn().isEmpty());
    EXPECT_EQ(control<QWidget>("referenceListWidget").layout()->count(), 0);
}

TEST_F(DisplayPanelTest, AFailedImportSaysWhyAndKeepsTheList)
{
    import("good.s1p");
    click("importReferenceButton");
    prompts.paths = {"/nowhere/x.s1p"};
    click("importReferenceButton");
    // A file that cannot be opened is reported in the status line, one with unusable content in a
    // warning.
    EXPECT_EQ(status.text(), "Cannot open /nowhere/x.s1p");
    EXPECT_TRUE(prompts.warnings().isEmpty());
    import("bad.s1p", "no numbers");
    EXPECT_TRUE(prompts.warnings().value(0).startsWith("Import reference: "));
    import("coupler.S3P");
    // The text is the one that good.s1p was read from, so the extension alone is the reason for
    // the refusal.
    EXPECT_EQ(prompts.warnings().value(1), "Import reference: Only one- and two-port Touchstone files are supported.");
    EXPECT_EQ(references.references().size(), 1);
}

TEST_F(DisplayPanelTest, TimeDomainAndAxisControlsReachTheChartsAndFollowAReset)
{
    click("timeDomainCheck");
    choose("tdModeCombo", "Band-pass");
    choose("tdWindowCombo", "Maximum (Kaiser 13)");
    type("tdVelocitySpin", "0.85");
    type("tdMaxDistanceSpin", "12.5");
    choose("tdXAxisCombo", "Time");
    // Impedance needs the step response, so this choice replaces Band-pass by LowPassStep.
    choose("tdYAxisCombo", "Impedance (step)");
    click("logXCheck");
    EXPECT_EQ(pane(0).inputs().timeDomain,
              TimeDomainParams(true, TimeDomainMode::LowPassStep, TimeDomainWindow::Maximum, TimeDomainXAxis::Time,
                               TimeDomainYAxis::Impedance, 12.5, 0.85));
    EXPECT_TRUE(pane(0).inputs().logX);

    options.setTimeDomain({});
    options.applyLogX(false);
    EXPECT_FALSE(control<QCheckBox>("logXCheck").isChecked());
    // The click toggles, so it gives enabled only if the panel had cleared the box after the
    // reset; the other fields show that its controls went back to their defaults too.
    click("timeDomainCheck");
    EXPECT_EQ(pane(0).inputs().timeDomain, TimeDomainParams{.enabled = true});
}

TEST_F(DisplayPanelTest, TheTimeDomainHidesTheSmithOverlayOfItsChartUntilItIsLeft)
{
    traces.setColor(0, Qt::red); // a colour of no theme
    choose("traceFormatCombo", "SMITH", 1);
    ASSERT_EQ(charts.chartKind(0), ChartKind::RectangularSmith);
    sweep();
    // Pending events run first so that the picture is up to date. The thresholds let slightly
    // blended edge pixels count as red.
    const auto redPixels = [this] {
        QCoreApplication::processEvents();
        const QImage picture = pane(0).grab().toImage();
        int count = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                count += pixel.red() > 200 && pixel.green() < 60 && pixel.blue() < 60;
            }
        }
        return count;
    };
    EXPECT_GT(redPixels(), 20);

    click("timeDomainCheck");
    ASSERT_TRUE(pane(0).inputs().timeDomain.enabled);
    EXPECT_EQ(redPixels(), 0);
    click("timeDomainCheck");
    EXPECT_GT(redPixels(), 20);
}

TEST_F(DisplayPanelTest, NoLanguageNeedsSidewaysScrolling)
{
    sweep();
    memories.storeMemory(0);
    import("a reference with a very long name indeed, longer than the panel is wide.s2p");
    const auto* area = panel.findChild<QScrollArea*>();
    for (const LanguageInfo& language : languageTable()) {
        setLanguage(language.id);
        retranslateWidgets(&window);
        // Layout changes are posted events, and without this the size hint would still be that of
        // the previous language.
        QCoreApplication::processEvents();
        EXPECT_LE(area->widget()->minimumSizeHint().width(), area->viewport()->width()) << qPrintable(language.code);
    }
}

} // namespace
