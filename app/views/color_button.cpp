/*
 * Paints the button in its colour; colorChosen follows a choice by the user, not a call of
 * setColor.
 */
#include "app/views/color_button.h"

#include "app/ui/prompts.h"

#include <QPointer>

#include <utility>

ColorButton::ColorButton(int widthPx, QWidget* parent)
    : QPushButton(parent)
{
    setAutoDefault(false);
    setFixedWidth(widthPx);
    connect(this, &QPushButton::clicked, this, &ColorButton::choose);
}

void ColorButton::setColor(const QColor& color)
{
    // Without the selector the tool tip would take the colour too.
    if (std::exchange(color_, color) != color)
        setStyleSheet(QString("QPushButton { background:%1; }").arg(color.name()));
}

void ColorButton::choose()
{
    // The dialog may run long enough for this button to be deleted meanwhile, so no member is
    // touched before the check.
    const QPointer alive(this);
    const QColor chosen = prompts().chooseColor(window(), color_);
    if (!alive || !chosen.isValid())
        return;
    setColor(chosen);
    emit colorChosen(chosen);
}
