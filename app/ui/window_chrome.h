#pragma once

// What a frameless window needs in place of the system's frame. Each piece follows its window by itself.

#include <QWidget>

class QSizeGrip;

/// Lets the left button drag the window of `handle` by it, unless that window is maximised.
void makeDragHandle(QWidget* handle);

/// Draws `thickness` one-pixel lines in the theme's frame colour over the edge of `window`, except while that is
/// maximised or full screen. The overlay is named "windowFrame" and lets the mouse through.
QWidget* addWindowFrame(QWidget* window, int thickness);

/// Keeps a square size grip `margin` pixels inside the bottom-right corner of `window`.
QSizeGrip* addSizeGrip(QWidget* window, int size, int margin);

/// Makes a dialog or panel frameless and gives it frame, grip and a slim bar that shows its title, drags it and closes
/// it. Its layout, a vertical box, must be set already; it loses its spacing and its top and bottom margins.
void installWindowChrome(QWidget* dialog);
