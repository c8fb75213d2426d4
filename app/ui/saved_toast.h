#pragma once

#include <QString>

class QWidget;

/// Logs "Saved to …" and shows it for a few seconds in the lower right corner of the main window, in a label named
/// "savedToast". `origin` is that window or any widget below it, panels included.
void showSavedToast(QWidget* origin, const QString& path);
