/*
 * Switches a host widget, its tables and its text view between a see-through floating look and an
 * opaque docked one. The host's descendants are styled first, each with its own sheet, palette or
 * background fill, and the host's sheet is set last. Colours come from themePalette() at the
 * moment of the call and are written into the sheets and palettes as fixed values, so a change of
 * theme reaches a host only when stylePanelHost() runs for it again.
 */
#include "app/ui/panel_host_style.h"

#include "app/ui/theme.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableWidget>

namespace {

// The markers are filled by position in floatingSheet(): %1 bright text, %2 normal text, %3 solid
// accent, %4 accent at alpha 200, %5 accent at alpha 210. A marker may appear several times, but a
// new one needs a matching argument there.
constexpr char kFloatingSheet[] =
    "PanelHost { background: transparent; border: none; }"
    "#panelBar { background: transparent; }"
    "#panelBarTitle { color: %1; font-weight: bold; background: transparent; }"
    "#panelBarLabel { color: %2; background: transparent; }"
    "#panelBarBtn { background: transparent; border: 1px solid %4; border-radius: 3px; color: %2; padding: 0px 4px; }"
    "#panelBarBtn:hover { color: %1; }"
    "#panelBarSlider { background: transparent; }"
    "#panelBarSlider::groove:horizontal { height: 4px; background: rgba(150, 150, 165, 160); border-radius: 2px; }"
    "#panelBarSlider::handle:horizontal { width: 10px; margin: -4px 0; border-radius: 5px; background: %3; }"
    "#panelBarSlider::sub-page:horizontal { background: %4; border-radius: 2px; }"
    "#panelGrip { background: transparent; }"
    "QTableWidget { background: transparent; border: none; }"
    "QTableWidget QWidget { background: transparent; }"
    "QTableWidget::item:selected { background: %5; }"
    "QHeaderView { background: transparent; }"
    "QHeaderView::section { background: transparent; color: %2; border: none; }"
    "QTableCornerButton::section { background: transparent; }"
    "QPlainTextEdit { background: transparent; color: %2; border: none; }";

// Numbered on its own: %1 here is the normal text colour, which is %2 in the sheet above.
constexpr char kFloatingHeaderSheet[] = "QHeaderView { background: transparent; }"
                                        "QHeaderView::section { background: transparent; color: %1; border: none; }";

constexpr char kFloatingTextSheet[] = "QPlainTextEdit { background: transparent; border: none; color: %1; }";

QString floatingSheet()
{
    const ThemePalette& colors = themePalette();
    // HexArgb keeps the alpha, which a plain name() drops: with alpha 200 the accent 2f6bff
    // becomes #c82f6bff.
    const auto accent = [&colors](int alpha) {
        QColor color = colors.accent;
        color.setAlpha(alpha);
        return color.name(QColor::HexArgb);
    };
    return QString(kFloatingSheet)
        .arg(colors.textBright.name(), colors.text.name(), colors.accent.name(), accent(200), accent(210));
}

// Works on a copy of the widget's palette, so roles other than these three keep their values.
// Filling is switched along with the colours, because a widget that fills itself paints its
// background before its own drawing starts.
void setBackground(QWidget* widget, bool floating)
{
    const QColor clear = Qt::transparent;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, floating ? clear : themePalette().windowBg);
    palette.setColor(QPalette::Base, floating ? clear : themePalette().fieldBg);
    palette.setColor(QPalette::Button, floating ? clear : themePalette().panelBg);
    widget->setPalette(palette);
    widget->setAutoFillBackground(!floating);
}

// The viewport, the headers and the headers' viewports are widgets of their own with their own
// palettes, so each has to be switched separately.
void styleTable(QTableWidget* table, bool floating)
{
    table->setAutoFillBackground(!floating);
    setBackground(table->viewport(), floating);
    for (QHeaderView* header : {table->horizontalHeader(), table->verticalHeader()}) {
        setBackground(header, floating);
        setBackground(header->viewport(), floating);
        header->setStyleSheet(floating ? QString(kFloatingHeaderSheet).arg(themePalette().text.name()) : QString());
    }
}

// While docked, `text` is ignored, and without a valid `background` both sheets stay empty, which
// removes whatever an earlier floating call had set.
void styleTextView(QPlainTextEdit* view, bool floating, const QColor& background, const QColor& text)
{
    QString viewSheet;
    QString viewportSheet;
    if (floating) {
        viewSheet = QString(kFloatingTextSheet).arg((text.isValid() ? text : themePalette().text).name());
        viewportSheet = "background: transparent;";
    } else if (background.isValid()) {
        viewportSheet = QString("background-color: %1;").arg(background.name());
    }
    view->setAutoFillBackground(!floating);
    view->setStyleSheet(viewSheet);
    view->viewport()->setAutoFillBackground(!floating);
    view->viewport()->setStyleSheet(viewportSheet);
}

} // namespace

void stylePanelHost(QWidget* host, bool floating, const QColor& background, const QColor& text)
{
    for (QTableWidget* table : host->findChildren<QTableWidget*>())
        styleTable(table, floating);
    if (auto* view = host->findChild<QPlainTextEdit*>())
        styleTextView(view, floating, background, text);
    // Replaces the host's whole sheet, so other rules set directly on the host do not survive
    // either switch.
    host->setStyleSheet(floating ? floatingSheet() : QString());
}
