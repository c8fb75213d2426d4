/*
 * Implements the fixture that connects the display features with a chart grid and operates them as
 * a user would. Controls are looked up by name and trace number and then clicked, chosen or typed
 * into. sweep() connects a device if needed and returns when the sweep has finished.
 */
#include "tests/app/views/display_bench.h"

#include "app/charts/rect_plot.h"
#include "app/ui/theme.h"
#include "app/ui/translate.h"
#include "tests/support/wait.h"

#include <QAbstractSpinBox>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

void DisplayTest::SetUpTestSuite()
{
    setThemeMode(Theme::Dark);
}

DisplayTest::DisplayTest()
{
    QObject::connect(&sweeps, &SweepControl::continuousChanged, &charts, &ChartGrid::setContinuous);
    stimulus.setStimulusRange(100, 200);
    // 101 points from 100 to 200 MHz are 1 MHz apart, so point n lies at 100 + n MHz.
    stimulus.setPoints(101);
    (new QVBoxLayout(&window))->addWidget(&charts);
    window.resize(1200, 800);
    window.show();
    panel.show();
}

DisplayTest::~DisplayTest()
{
    panel.hide();
    // The language is global and would otherwise carry over into the next test.
    setLanguage(kEnglish);
}

void DisplayTest::sweep()
{
    if (!service.isConnected())
        connectDevice();
    // The spy has to exist before the sweep starts, or a quick finish would be missed.
    const QSignalSpy finished(&sweeps, &SweepControl::sweepFinished);
    sweeps.runSweep();
    // A failed ASSERT leaves only this function, so the calling test goes on.
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }));
}

void DisplayTest::apply(const Settings& settings)
{
    for (SettingsOwner* owner : std::initializer_list<SettingsOwner*>{&traces, &options, &markers, &limits, &charts})
        owner->applySettings(settings);
}

const PlotFrame& DisplayTest::frame(int slot) const
{
    // The cast is unchecked, so the slot has to hold a pane with a rectangular plot.
    return static_cast<RectPlot*>(pane(slot).findChild<QCustomPlot*>())->frame();
}

void DisplayTest::pressTool(int slot, const QString& english) const
{
    // Tools are matched by their English source, so this also works while another language is
    // shown.
    for (QToolButton* tool : pane(slot).findChildren<QToolButton*>()) {
        if (englishText(tool) == english) {
            tool->click();
            return;
        }
    }
    FAIL() << "no tool " << qPrintable(english);
}

void DisplayTest::click(const QString& name, int trace) const
{
    control<QAbstractButton>(name, trace).click();
}

void DisplayTest::choose(const QString& name, const QString& text, int trace) const
{
    auto& combo = control<QComboBox>(name, trace);
    // An unknown text stops here, because index −1 would clear the selection instead.
    ASSERT_GE(combo.findText(text), 0) << qPrintable(text);
    combo.setCurrentIndex(combo.findText(text));
}

QStringList DisplayTest::items(const QString& name, int trace) const
{
    const auto& combo = control<QComboBox>(name, trace);
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts.append(combo.itemText(i));
    return texts;
}

QString DisplayTest::chosen(const QString& name, int trace) const
{
    return control<QComboBox>(name, trace).currentText();
}

void DisplayTest::type(const QString& name, const QString& text) const
{
    auto& spin = control<QAbstractSpinBox>(name);
    // Selecting everything makes the typed text replace the old value, and Return commits it.
    spin.selectAll();
    QTest::keyClicks(&spin, text);
    QTest::keyClick(&spin, Qt::Key_Return);
}
