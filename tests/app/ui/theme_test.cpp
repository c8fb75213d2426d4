/*
 * Checks how a theme is chosen and that the choice reaches the palette, the style sheet, trace
 * colours, dialogs and glyphs. The theme and the application palette are shared by the whole
 * process, so each test that depends on a mode sets it first.
 */
#include "app/ui/glyphs.h"
#include "app/ui/theme.h"
#include "app/ui/window_chrome.h"
#include "tests/support/printers.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TEST(Theme, CodesRoundTripAndAnythingElseIsAuto)
{
    for (const Theme theme : {Theme::Auto, Theme::Light, Theme::Dark})
        EXPECT_EQ(themeFromCode(themeCode(theme)), theme);
    EXPECT_EQ(themeFromCode(" DARK "), Theme::Dark);
    EXPECT_EQ(themeFromCode("darker"), Theme::Auto);
}

TEST(Theme, AutoFollowsTheDesktopAndNotItsOwnSheet)
{
    // The palette outlives the test, so the guard puts it back even if an expectation fails.
    const auto restore = qScopeGuard([desktop = QApplication::palette()] { QApplication::setPalette(desktop); });
    // A lightness of 128 is still dark and 129 is light. Returning to 128 after the light step
    // shows that the sheet applied in between does not sway the decision.
    for (const int lightness : {128, 129, 128}) {
        QPalette desktop;
        desktop.setColor(QPalette::Window, QColor(lightness, lightness, lightness));
        QApplication::setPalette(desktop);
        setThemeMode(Theme::Auto);
        EXPECT_EQ(isDarkTheme(), lightness == 128);
        EXPECT_EQ(themePalette().windowBg.name(), lightness == 128 ? "#1c1c21" : "#eceef3");
    }
}

TEST(Theme, TracesAreDarkenedOnlyOnTheLightCanvas)
{
    setThemeMode(Theme::Dark);
    EXPECT_EQ(themedColor(QColor(145, 0, 0)), QColor(145, 0, 0));
    setThemeMode(Theme::Light);
    EXPECT_EQ(themedColor(QColor(145, 0, 0)).red(), 100);
}

TEST(Theme, TheSheetIsCompleteAndItsImagesExist)
{
    setThemeMode(Theme::Dark);
    const QString sheet = qApp->styleSheet();
    EXPECT_FALSE(sheet.contains('@'));
    int images = 0;
    for (const QRegularExpressionMatch& url : QRegularExpression(R"(url\((.*?)\))").globalMatch(sheet)) {
        // A QImage that cannot be loaded is null, so this opens each image the sheet names.
        EXPECT_FALSE(QImage(url.captured(1)).isNull()) << url.captured(1).toStdString();
        ++images;
    }
    // Without this, a pattern that matched nothing would let the loop pass unnoticed.
    EXPECT_GT(images, 0);
}

TEST(Theme, AnOpenDialogAndAPaintedGlyphFollowAChange)
{
    QDialog dialog;
    installWindowChrome(&dialog);
    dialog.resize(200, 200);
    dialog.show();
    QToolButton button;
    setGlyph(&button, Glyph::Float);

    for (const Theme theme : {Theme::Light, Theme::Dark}) {
        setThemeMode(theme);
        const QImage image = dialog.grab().toImage();
        // Sampled at the left edge, the frame ends at x = 1 and the background starts at x = 2.
        // The glyph is set once, before the loop, so its icon has to pick up the new text colour
        // by itself.
        EXPECT_EQ(image.pixelColor(100, 20), themePalette().windowBg);
        EXPECT_EQ(image.pixelColor(1, 150), themePalette().frame);
        EXPECT_EQ(image.pixelColor(2, 150), themePalette().windowBg);
        EXPECT_EQ(button.icon().pixmap(12).toImage().pixelColor(1, 7), themePalette().text);
    }
}

} // namespace
