/*
 * Builds one checkable button for each panel and keeps button and panel together in `tabs_`, in
 * the order given. Clicks and `openPanel` both go through `togglePanel`, which leaves at most the
 * chosen panel open. A panel that hides for another reason reports it through its `hidden` signal,
 * so the buttons keep up.
 */
#include "app/window/side_column.h"

#include "app/ui/panel_window.h"
#include "app/ui/translate.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kMarginPx = 6;
constexpr int kSpacingPx = 8;
constexpr int kMinWidthPx = 110;
constexpr int kMinButtonHeightPx = 38;
constexpr int kButtonHeightPx = 54;

/// Tall where there is room, and lower in a low window.
class TabButton : public QPushButton
{
public:
    explicit TabButton(const QString& englishTitle)
    {
        setObjectName("bigButton");
        setTranslatedText(this, englishTitle);
        setCheckable(true);
        setMaximumHeight(kButtonHeightPx);
        setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    }

    // Raises only the height: a hint of 30 pixels becomes 54, while the width stays the style's.
    QSize sizeHint() const override { return QPushButton::sizeHint().expandedTo({0, kButtonHeightPx}); }
    /// Never lower than its text and the style's padding need, which cut the descenders at the least height alone.
    QSize minimumSizeHint() const override
    {
        // Asks the base class for its hint, since this class's own `sizeHint` is at least 54 and
        // would leave no room to shrink. A text that needs 44 pixels gives 44, and one that needs
        // 30 gives 38.
        return {QPushButton::minimumSizeHint().width(), std::max(kMinButtonHeightPx, QPushButton::sizeHint().height())};
    }
};

} // namespace

SideColumn::SideColumn(const QList<PanelWindow*>& panels, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMarginPx, kMarginPx, kMarginPx, kMarginPx);
    layout->setSpacing(kSpacingPx);
    for (PanelWindow* panel : panels) {
        auto* button = new TabButton(panel->englishTitle());
        connect(button, &QPushButton::clicked, this, [this, panel] { togglePanel(*panel); });
        connect(panel, &PanelWindow::hidden, button, [button] { button->setChecked(false); });
        layout->addWidget(button);
        tabs_.append({button, panel});
    }
    layout->addStretch(1);
}

void SideColumn::togglePanel(PanelWindow& panel)
{
    // Read once before the loop, because `popUpBeside` and `hide` change the answer. With A open,
    // a click on B hides A and shows B; a second click on B hides only B.
    const bool opening = !panel.isVisible();
    for (const Tab& tab : std::as_const(tabs_)) {
        const bool chosen = tab.panel == &panel;
        tab.button->setChecked(chosen && opening);
        if (chosen && opening)
            panel.popUpBeside(tab.button);
        else if (chosen || opening)
            tab.panel->hide();
    }
}

void SideColumn::openPanel(PanelWindow& panel)
{
    if (!panel.isVisible())
        togglePanel(panel);
}

void SideColumn::hidePanels()
{
    for (const Tab& tab : std::as_const(tabs_))
        tab.panel->hide();
}

void SideColumn::alignWithWindowButtons(int widthPx)
{
    // The left margin is added so that the buttons, not the column, start `widthPx` from the right
    // edge. A width of 120 gives 126, and 90 gives 110, unless the titles need more.
    setFixedWidth(std::max({widthPx + kMarginPx, kMinWidthPx, minimumSizeHint().width()}));
}
