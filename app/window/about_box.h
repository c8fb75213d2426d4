#pragma once

#include <QString>

class QWidget;

/// Says what the program is, which devices it knows and when it was built. Returns when the box has been closed.
void showAbout(QWidget* parent, const QString& buildTime);
