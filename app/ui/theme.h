#pragma once

// The light and the dark look: the process-wide colours and the application's style sheet. UI thread only.

#include <QColor>
#include <QString>

/// The user's choice. `Auto` follows the desktop.
enum class Theme { Auto, Light, Dark };

/// The colours of a theme. Those up to `headerText` fill the style sheet; painted widgets read the rest.
struct ThemePalette
{
    QColor windowBg;
    QColor barBg;
    QColor panelBg;
    QColor fieldBg;
    QColor buttonBg;
    QColor hoverBg;
    QColor border;
    QColor text;
    QColor textBright;
    QColor textDim;
    QColor accent;
    QColor accentText;
    QColor headerText;
    QColor plotBg;
    QColor smithBg;
    QColor gridLine;
    QColor smithOutline;
    QColor axisLine;
    QColor tickLine;
    QColor plotText;
    QColor plotLabel;
    QColor legendBg;
    QColor overlayBg; ///< translucent
    QColor good;
    QColor warn;
    QColor bad;
    QColor badgeBg; ///< translucent
    QColor frame;
};

/// The dynamic property that marks a top-level window which draws its own title bar and frame.
inline constexpr char kChromeProperty[] = "vnaChrome";

/// The colours in force. All are invalid until `applyTheme` or `setThemeMode` has run.
const ThemePalette& themePalette();

Theme themeMode();

/// Stores the choice and applies it.
void setThemeMode(Theme theme);

/// Fills the palette and sets the style sheet. Widgets that keep colours of their own are restyled by the caller.
void applyTheme();

/// Whether the choice, or for `Auto` the desktop at this moment, is dark.
bool isDarkTheme();

/// A trace or marker colour as it is drawn: darker on the light theme's white canvas.
QColor themedColor(const QColor& color);

/// The English name for the theme chooser.
QString themeDisplayName(Theme theme);

/// "auto", "light" or "dark", as kept in the settings store.
QString themeCode(Theme theme);
Theme themeFromCode(const QString& code);
