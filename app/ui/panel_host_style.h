#pragma once

class QColor;
class QWidget;

/// Makes a panel host, its tables and its text view see-through while it floats and opaque while it is docked.
/// The text view gets `background` while docked and `text` while floating, each if it is valid.
void stylePanelHost(QWidget* host, bool floating, const QColor& background, const QColor& text);
