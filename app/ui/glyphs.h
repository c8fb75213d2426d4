#pragma once

class QToolButton;

/// Button symbols that the usual desktop fonts lack.
enum class Glyph {
    FullScreen, ///< ⛶
    Float,      ///< ⧉
};

/// Paints the symbol on the button in the theme's colours. The character stays the button's text, unseen.
void setGlyph(QToolButton* button, Glyph glyph);
