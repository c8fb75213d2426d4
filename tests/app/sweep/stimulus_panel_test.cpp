/*
 * Drives the stimulus panel as a user would, by typing, choosing and clicking, and compares its
 * widgets with the Stimulus and sweep objects behind it. Both directions are covered: entries that
 * change the model, and model or device changes that refill the boxes, presets, buttons and hint.
 * Widgets are found by object name, push buttons by their English text.
 */
#include "app/sweep/stimulus_panel.h"
#include "app/ui/translate.h"
#include "core/settings/settings.h"
#include "tests/app/sweep/sweep_bench.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest/qtestkeyboard.h>

namespace {

struct StimulusPanelTest : testing::Test, SweepBench
{
    // Without this the isVisible checks would fail, as a child of a hidden window never counts as
    // visible.
    StimulusPanelTest() { panel.show(); }

    template <typename Widget = QDoubleSpinBox>
    Widget* find(const char* name) const
    {
        return panel.findChild<Widget*>(name);
    }

    // Compares the English text, so the lookup does not depend on the language shown. The text
    // must belong to an existing button, since the result is dereferenced directly.
    QPushButton* button(const QString& english) const
    {
        const QList<QPushButton*> all = panel.findChildren<QPushButton*>();
        return *std::ranges::find(all, english, englishText);
    }

    // Sends real key events, with the old text selected so that it is replaced. Return completes
    // the entry. The common base class lets it serve integer and decimal boxes alike.
    void type(const char* name, const QString& text) const
    {
        auto* spin = find<QAbstractSpinBox>(name);
        spin->selectAll();
        QTest::keyClicks(spin, text);
        QTest::keyClick(spin, Qt::Key_Return);
    }

    QList<double> frequencyBoxes() const
    {
        return {find("startSpin")->value(), find("stopSpin")->value(), find("centerSpin")->value(),
                find("spanSpin")->value()};
    }

    QString hint() const { return find<QLabel>("hint")->text(); }

    StimulusPanel panel{stimulus, sweeps, nullptr};
};

TEST_F(StimulusPanelTest, TypedValuesCountOnceTheyAreComplete)
{
    const QSignalSpy edits(&stimulus, &Stimulus::edited);
    type("stopSpin", "500"); // "5" would have collapsed the range
    type("startSpin", "400");
    type("pointsSpin", "501");
    // One edit per completed entry, not per key. The hint's step follows from the entries: 100 MHz
    // over 500 intervals is 200 kHz.
    EXPECT_EQ(edits.count(), 3);
    EXPECT_EQ(frequencyBoxes(), (QList<double>{400, 500, 450, 100}));
    EXPECT_EQ(hint(), "Type MHz values (e.g. 435). Step 200.000 kHz. Range 10.000 kHz – 6.300000 GHz.");
    EXPECT_FALSE(find("cwSpin")->isVisible());

    type("spanSpin", "0");
    EXPECT_EQ(find<QComboBox>("sweepModeCombo")->currentText(), "CW (zero span)");
    EXPECT_TRUE(find("cwSpin")->isVisible());
    EXPECT_EQ(hint(), "Zero span (CW): all points are measured at the same frequency.");
    type("cwSpin", "145");
    EXPECT_EQ(frequencyBoxes(), (QList<double>{145, 145, 145, 0}));
}

TEST_F(StimulusPanelTest, ButtonsMoveTheRangeAndKeepALogarithmicSweep)
{
    const QSignalSpy axisSwitched(&stimulus, &Stimulus::logarithmicSelected);
    selectComboValue(find<QComboBox>("sweepModeCombo"), SweepMode::Logarithmic);
    EXPECT_EQ(axisSwitched.count(), 1);

    // Each click starts from the range the one before left, so the order matters. Doubling 417 to
    // 453 about its centre 435 gives 399 to 471. An arrow moves by a quarter of the span: 72 / 4 =
    // 18 gives 417 to 489. The last doubling is stopped by the limits at both ends.
    const std::pair<const char*, FrequencyRange> clicks[] = {
        {"40 m", {6.97, 7.33}},  {"70 cm", {417, 453}}, {"Span ×2", {399, 471}},      {"▶", {417, 489}},
        {"Span /2", {435, 471}}, {"◀", {426, 462}},     {"Full range", {0.05, 6300}}, {"Span ×2", {0.01, 6300}},
    };
    for (const auto& [text, range] : clicks) {
        button(text)->click();
        EXPECT_EQ(stimulus.range(), range) << text;
    }
    EXPECT_TRUE(find<QLabel>("logSweepNote")->isVisible());
}

TEST_F(StimulusPanelTest, OffersWhatTheDeviceCanDo)
{
    auto* presets = find<QComboBox>("pointsCombo");
    auto* points = find<QSpinBox>("pointsSpin");
    selectComboValue(presets, 4001);
    presets->setCurrentIndex(presets->count() - 1); // "Custom…"
    EXPECT_EQ(points->value(), 4001);

    // Set before connecting, which is when the device's limits take effect. 4001 points are then
    // cut to 1024, which is no preset, so the custom entry stays chosen and 1001 is the largest
    // preset left.
    script.maxPoints = 1024;
    connectDevice();
    EXPECT_EQ(points->value(), 1024);
    EXPECT_EQ(presets->currentText(), "Custom…");
    EXPECT_EQ(presets->itemText(presets->count() - 2), "1001");
    EXPECT_EQ(find("stopSpin")->maximum(), 2000);
    EXPECT_TRUE(button("GPS L1")->isVisible());
    EXPECT_FALSE(button("9 cm")->isVisible());
    EXPECT_TRUE(button("2 m")->toolTip().contains("144.000000 MHz – 148.000000 MHz"));
}

TEST_F(StimulusPanelTest, ShowsARestoredRangeBeyondTheProfilesLimits)
{
    Settings settings;
    settings.startMHz = 1240;
    settings.stopMHz = 1300;
    settings.points = 801;
    stimulus.setProfile(Profile::Kestel);
    stimulus.applySettings(settings);
    // A spin box clamps its value to its own maximum, so the boxes must have been widened past the
    // profile's limits to show these numbers.
    EXPECT_EQ(frequencyBoxes(), (QList<double>{1240, 1300, 1270, 60}));
    EXPECT_EQ(find<QSpinBox>("pointsSpin")->value(), 801);
}

TEST_F(StimulusPanelTest, TheContinuousButtonShowsWhatReallyHappens)
{
    QPushButton* continuous = button("Continuous");
    continuous->click();
    // The click alone would leave a checkable button pressed. It has to fall back because no sweep
    // can run.
    EXPECT_FALSE(continuous->isChecked());
    EXPECT_EQ(status.text(), "Not connected");

    connectDevice();
    continuous->click();
    EXPECT_TRUE(continuous->isChecked() && sweeps.continuous());
    disconnectDevice();
    EXPECT_FALSE(continuous->isChecked());
}

TEST_F(StimulusPanelTest, RefilledTextsFollowTheLanguage)
{
    // The language is shared by the whole process, so it is put back however the test ends.
    const auto backToEnglish = qScopeGuard([] { setLanguage(kEnglish); });
    setLanguage(languageFromCode("zh"));
    retranslateWidgets(&panel);
    connectDevice();
    type("pointsSpin", "77");
    EXPECT_EQ(find<QComboBox>("pointsCombo")->currentText(), "自定义…");
    EXPECT_FALSE(hint().startsWith("Type"));

    setLanguage(kEnglish);
    retranslateWidgets(&panel);
    EXPECT_EQ(find<QComboBox>("pointsCombo")->currentText(), "Custom…");
    EXPECT_TRUE(hint().startsWith("Type"));
}

} // namespace
