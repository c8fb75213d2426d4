/*
 * Adds the three buttons to the row and passes their clicks on as signals; the setters only change
 * how the buttons look.
 */
#include "app/charts/pane_buttons.h"

#include "app/ui/glyphs.h"
#include "app/ui/translate.h"

#include <QToolButton>

PaneButtons::PaneButtons(QWidget* parent)
    : ChartToolRow(parent)
{
    connect(addButton("PNG", "Save chart as PNG"), &QToolButton::clicked, this, &PaneButtons::saveClicked);

    maximizeButton_ = addButton("▣", "Fill chart area");
    maximizeButton_->setCheckable(true);
    connect(maximizeButton_, &QToolButton::clicked, this, &PaneButtons::maximizeClicked);

    fullscreenButton_ = addButton("⛶", "Fullscreen");
    setGlyph(fullscreenButton_, Glyph::FullScreen);
    connect(fullscreenButton_, &QToolButton::clicked, this, &PaneButtons::fullscreenClicked);
}

void PaneButtons::setMaximized(bool on)
{
    // A click has already toggled this checkable button, so the state is set again to match `on`.
    // setChecked() does not emit clicked, so maximizeClicked is not sent again.
    maximizeButton_->setChecked(on);
    setTranslatedText(maximizeButton_, on ? "❐" : "▣");
    setTranslatedToolTip(maximizeButton_, on ? "Restore layout" : "Fill chart area");
}

void PaneButtons::setFullscreen(bool on)
{
    setTranslatedToolTip(fullscreenButton_, on ? "Leave fullscreen (Esc)" : "Fullscreen");
}
