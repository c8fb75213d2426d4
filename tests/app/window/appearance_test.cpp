/*
 * Checks that a choice of language or theme takes effect in the whole window at once and is still
 * there after a restart. The tests act through the header's combo boxes, read texts or grabbed
 * pixels from several parts, then restart the rig and read again. Language codes from a settings
 * record are also passed through `Appearance` and back to see how they are normalised, and the
 * about box is compared in two languages.
 */
#include "app/ui/appearance.h"
#include "app/ui/language.h"
#include "app/ui/panel_host.h"
#include "app/ui/theme.h"
#include "app/views/chart_grid.h"
#include "app/window/chart_column.h"
#include "app/window/header_bar.h"
#include "core/settings/settings.h"
#include "tests/support/printers.h"
#include "tests/support/window_rig.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QRegularExpression>

#include <gmock/gmock.h>

namespace {

// The header's combo boxes are told apart by their order as children: the theme is first and the
// language last. Another combo box after the language would break both helpers.
QComboBox& themeCombo(const WindowRig& rig)
{
    return *rig.get<HeaderBar>().findChildren<QComboBox*>().first();
}

QComboBox& headerLanguageCombo(const WindowRig& rig)
{
    return *rig.get<HeaderBar>().findChildren<QComboBox*>().last();
}

/// The lightness that most of the widget has on the screen.
int medianLightness(QWidget& widget)
{
    // Shrinking to 40 by 40 leaves 1600 values to sort, and the median at index 800 ignores text
    // and icons as long as they cover less than half of the widget.
    const QImage image = widget.grab().toImage().scaled(40, 40);
    QList<int> values;
    for (int n = 0; n < image.width() * image.height(); ++n)
        values.append(image.pixelColor(n % image.width(), n / image.width()).lightness());
    std::ranges::sort(values);
    return values[values.size() / 2];
}

} // namespace

TEST(Appearance, ALanguageReachesEveryWindowAndTheNextStart)
{
    WindowRig rig;
    rig.action("Float log panel").trigger();
    rig.choose(headerLanguageCombo(rig), "中文");
    EXPECT_THAT(rig.log(LogLevel::Info), testing::Contains("Language: zh"));

    // The first pass checks the running window, the second the restarted one. Each pass ends in a
    // restart, so the steps after the loop run in a third window.
    for (int start = 0; start < 2; ++start) {
        EXPECT_EQ(rig.get<QLabel>("headerState").text(), "未连接");
        EXPECT_EQ(rig.action("&File").text(), "文件(&F)");
        EXPECT_EQ(rig.panel("Stimulus").windowTitle(), "激励");
        EXPECT_EQ(rig.get<ChartColumn>().logHost().windowTitle(), "日志");
        for (const QComboBox* combo : {&headerLanguageCombo(rig), &rig.get<QComboBox>("languageCombo")}) {
            EXPECT_EQ(combo->currentText(), "中文");
            EXPECT_EQ(combo->itemText(0), "自动");
            EXPECT_EQ(combo->itemText(1), "English");
        }
        rig.restart();
    }

    rig.choose(rig.get<QComboBox>("languageCombo"), "自动");
    EXPECT_EQ(rig.get<QLabel>("headerState").text(), "Not connected");
    EXPECT_EQ(headerLanguageCombo(rig).currentText(), "Auto");
}

TEST(Appearance, ARecordsLanguageIsNormalised)
{
    const WindowRig rig;
    auto& appearance = rig.get<Appearance>();
    // A region is cut off, so "de_DE" becomes "de", and an empty code becomes "auto". The match is
    // case-sensitive: "AUTO" ends up as "en".
    for (const auto& [stored, kept, shown] :
         {std::tuple("de_DE", "de", "Deutsch"), std::tuple("", "auto", "Auto"), std::tuple("AUTO", "en", "English")}) {
        Settings settings;
        settings.lang = stored;
        appearance.applySettings(settings);
        appearance.collectSettings(settings);
        EXPECT_EQ(settings.lang, kept);
        EXPECT_EQ(headerLanguageCombo(rig).currentText(), shown);
    }
}

TEST(Appearance, AThemeReachesEveryPartAndTheNextStart)
{
    WindowRig rig;
    rig.connectSimulator();
    // Dark has to come last, because the check after the restart expects it.
    for (const bool dark : {false, true}) {
        rig.choose(themeCombo(rig), dark ? "Dark" : "Light");
        const auto& column = rig.get<ChartColumn>();
        for (QWidget* part : QWidgetList{&rig.get<HeaderBar>(), &rig.get<ChartGrid>(), &column.markersHost(),
                                         &column.analysisHost(), &rig.panel("Display")})
            EXPECT_EQ(medianLightness(*part) < 128, dark) << part->metaObject()->className();
    }

    // The mode is set through a free function and could outlive the window. Resetting it to Auto
    // on the way means that Dark can only come back from what was stored.
    rig.restart([] { setThemeMode(Theme::Auto); });
    EXPECT_EQ(themeMode(), Theme::Dark);
    EXPECT_EQ(themeCombo(rig).currentText(), "Dark");
}

TEST(AboutBox, GivesVersionAndBuildTimeInTheCurrentLanguage)
{
    WindowRig rig;
    rig.clickInHeader("Quarlyn");
    ASSERT_EQ(rig.prompts.shown.size(), 1);
    const QString english = rig.prompts.shown[0].text;
    EXPECT_EQ(rig.prompts.shown[0].title, "About Quarlyn");
    EXPECT_TRUE(english.startsWith("<b>Quarlyn 1.2.2</b><br>"));
    EXPECT_TRUE(english.endsWith("Build 2001-02-03 04:05:06<br>orvane.example"));

    // Chinese has every line, so one that stays English has lost its key.
    rig.get<Appearance>().setUiLanguage("zh");
    rig.action("About Quarlyn").trigger();
    const QRegularExpression tags("(<[^>]*>)+");
    QStringList untranslated = rig.prompts.shown.last().text.split(tags, Qt::SkipEmptyParts);
    // Only lines that also occur in the English text are kept. The build line must drop out,
    // although its date is the same, because its first word is translated.
    untranslated.removeIf([&](const QString& line) { return !english.contains(line); });
    EXPECT_THAT(untranslated, testing::ElementsAre("Quarlyn 1.2.2", "orvane.example"));
}
