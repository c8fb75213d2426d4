#pragma once

/// False on an X11 desktop without a compositor, which shows the see-through parts of a window as black.
bool windowsCanBeTranslucent();
