#pragma once

class QWidget;

/// From now on SIGTERM (logout, shutdown) and SIGINT (Ctrl+C in a terminal) close `window` as the user's close would,
/// so that it saves the session, and then end the event loop with status 0. The handler only wakes the event loop,
/// which does the rest.
void closeOnTerminationSignals(QWidget& window);
