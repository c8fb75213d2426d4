#pragma once

#include <QStringList>

class MainWindow;

// The steps from a bare application object to a window at work, in their order.

/// Sets the application's names, version and icon. The names choose the settings store, so QUARLYN_PROFILE gives a
/// separate one.
void setApplicationIdentity();

/// Puts the stored theme and language in force. Call it before there is any widget.
void applyStoredAppearance();

/// Queues what "--sim", "--run" and QUARLYN_AUTOCONNECT ask of the window.
void queueStartRequests(MainWindow& window, const QStringList& arguments);
