/*
 * Holds the theme mode and the palette derived from it, one of each for the whole program.
 * applyTheme() copies the light or dark column of kSlots into the palette, builds the style sheet
 * from it and gives that sheet to the application and to the top-level windows marked with
 * kChromeProperty. setThemeMode() does the same after storing a new mode. Until one of them has
 * run, themePalette() does not yet carry the colours of the table.
 */
#include "app/ui/theme.h"

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QWidget>

namespace {

// One row ties a name in the style sheet to a palette member and its two values. A palette colour
// without a row is neither set by applyTheme() nor replaced in the sheet.
struct Slot
{
    const char* name; ///< stands as @name@ in the style sheet
    QColor ThemePalette::*color;
    QRgb light;
    QRgb dark;
};

// Values are 0xAARRGGBB. Only overlayBg and badgeBg are translucent, and their alpha differs
// between the themes.
constexpr Slot kSlots[] = {
    {"windowBg", &ThemePalette::windowBg, 0xffeceef3, 0xff1c1c21},
    {"barBg", &ThemePalette::barBg, 0xffffffff, 0xff16161a},
    {"panelBg", &ThemePalette::panelBg, 0xffffffff, 0xff222228},
    {"fieldBg", &ThemePalette::fieldBg, 0xffffffff, 0xff26262c},
    {"buttonBg", &ThemePalette::buttonBg, 0xffeef0f4, 0xff2e2e36},
    {"hoverBg", &ThemePalette::hoverBg, 0xffe2e5ec, 0xff383840},
    {"border", &ThemePalette::border, 0xffc6c9d2, 0xff45454f},
    {"text", &ThemePalette::text, 0xff24242b, 0xffd4d4d8},
    {"textBright", &ThemePalette::textBright, 0xff101014, 0xffe6e6ea},
    {"textDim", &ThemePalette::textDim, 0xff64646f, 0xff909096},
    {"accent", &ThemePalette::accent, 0xff2f6bff, 0xff2f6bff},
    {"accentText", &ThemePalette::accentText, 0xffffffff, 0xffffffff},
    {"headerText", &ThemePalette::headerText, 0xff1c5fb8, 0xff9fd0ff},
    {"plotBg", &ThemePalette::plotBg, 0xffffffff, 0xff16161a},
    {"smithBg", &ThemePalette::smithBg, 0xffffffff, 0xff101014},
    {"gridLine", &ThemePalette::gridLine, 0xffd2d5dd, 0xff505058},
    {"smithOutline", &ThemePalette::smithOutline, 0xff9a9ea8, 0xff808088},
    {"axisLine", &ThemePalette::axisLine, 0xff6a6a76, 0xff909096},
    {"tickLine", &ThemePalette::tickLine, 0xff9a9aa4, 0xff707076},
    {"plotText", &ThemePalette::plotText, 0xff3a3a44, 0xffc0c0c4},
    {"plotLabel", &ThemePalette::plotLabel, 0xff2a2a33, 0xffd4d4d8},
    {"legendBg", &ThemePalette::legendBg, 0xfff1f2f6, 0xff222226},
    {"overlayBg", &ThemePalette::overlayBg, 0xf0ffffff, 0xeb1c1c22},
    {"good", &ThemePalette::good, 0xff1f8f4d, 0xff58d68d},
    {"warn", &ThemePalette::warn, 0xffa86b00, 0xffffcc66},
    {"bad", &ThemePalette::bad, 0xffc23b32, 0xffff6b6b},
    {"badgeBg", &ThemePalette::badgeBg, 0xc8ffffff, 0x5a18181e},
    {"frame", &ThemePalette::frame, 0xffc3c6cf, 0xff4c4c58},
};

// On Qt's lightness scale of 0 to 255; 128 itself still counts as dark.
constexpr int kLightestDarkDesktop = 128;
constexpr int kLightThemeDarkeningPercent = 145;

Theme currentMode = Theme::Auto;
ThemePalette currentPalette;

QString buildStyleSheet()
{
    QFile file(":/ui/theme.qss");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString sheet = QString::fromUtf8(file.readAll());
    // The closing @ keeps @text@ from matching inside @textBright@. name() leaves out the alpha,
    // so overlayBg enters the sheet as #ffffff in the light theme, while code that reads the
    // palette gets it with alpha 240.
    for (const Slot& slot : kSlots)
        sheet.replace(QString("@%1@").arg(slot.name), (currentPalette.*slot.color).name());
    return sheet;
}

} // namespace

const ThemePalette& themePalette()
{
    return currentPalette;
}

Theme themeMode()
{
    return currentMode;
}

void setThemeMode(Theme theme)
{
    // Has to come first, because applyTheme() reads the mode through isDarkTheme().
    currentMode = theme;
    applyTheme();
}

void applyTheme()
{
    const bool dark = isDarkTheme();
    // Filled before the sheet is built from it, and also when there is no QApplication to style.
    for (const Slot& slot : kSlots)
        currentPalette.*slot.color = QColor::fromRgba(dark ? slot.dark : slot.light);

    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application)
        return;
    // Setting a sheet restyles every widget below, even when it is the same sheet.
    const QString sheet = buildStyleSheet();
    if (application->styleSheet() != sheet)
        application->setStyleSheet(sheet);
    // Marked windows carry their own copy of the sheet, which the application's new one would not
    // replace.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->property(kChromeProperty).toBool() && window->styleSheet() != sheet)
            window->setStyleSheet(sheet);
    }
}

bool isDarkTheme()
{
    if (currentMode == Theme::Light || currentMode == Theme::Dark)
        return currentMode == Theme::Dark;
    // Auto judges by the palette's window colour at each call and caches nothing, but colours
    // already applied stay until the next applyTheme().
    return QGuiApplication::palette().color(QPalette::Window).lightness() <= kLightestDarkDesktop;
}

// Takes a colour meant for a dark background. In the light theme its HSV value is divided by 1.45,
// so 200 becomes about 138.
QColor themedColor(const QColor& color)
{
    return isDarkTheme() ? color : color.darker(kLightThemeDarkeningPercent);
}

QString themeDisplayName(Theme theme)
{
    if (theme == Theme::Light)
        return "Light";
    return theme == Theme::Dark ? "Dark" : "Auto theme";
}

// These words are what themeFromCode() reads back, so the two must change together.
QString themeCode(Theme theme)
{
    if (theme == Theme::Light)
        return "light";
    return theme == Theme::Dark ? "dark" : "auto";
}

// Case and outer spaces do not matter: " Dark " gives Dark. An empty or unknown word gives Auto.
Theme themeFromCode(const QString& code)
{
    const QString word = code.trimmed().toLower();
    if (word == "light")
        return Theme::Light;
    return word == "dark" ? Theme::Dark : Theme::Auto;
}
