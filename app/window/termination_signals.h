#pragma once

class QWidget;

/// From now on SIGTERM (logout, shutdown), SIGHUP (the terminal that started the program closes) and SIGINT (Ctrl+C in
/// a terminal) no longer end the program at once: each is kept for `closeOnTerminationSignals`. Call it first thing,
/// so that a signal while the window is still being built is not fatal. A SIGHUP that the program was started to
/// ignore, as by nohup, stays ignored.
void catchTerminationSignals();

/// Closes `window` as the user's close would, for a signal caught before too, so that it saves the session, and then
/// ends the event loop with status 0. The handler only wakes the event loop, which does the rest.
void closeOnTerminationSignals(QWidget& window);
