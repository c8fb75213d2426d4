#pragma once

#include <QTemporaryDir>

/// Points this process at an empty home folder and an off-screen display, so that nothing run in it can touch the
/// user's own settings. Create it before the application object.
class ScratchHome
{
public:
    ScratchHome();

    /// Forgets every setting and file written so far.
    void wipe();

private:
    QTemporaryDir folder_;
};
