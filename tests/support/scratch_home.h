#pragma once

#include <QTemporaryDir>

/// Points this process at an empty home folder and, unless another platform is named, an off-screen display, so that
/// nothing run in it can touch the user's own settings. Create it before the application object.
class ScratchHome
{
public:
    explicit ScratchHome(const QByteArray& platform = "offscreen");
    ~ScratchHome();

    /// Forgets every setting and file written so far.
    void wipe();

    /// Removes the folder of this process's scratch home at once, for a process that leaves through _exit and so
    /// skips the destructor: the child process of a death test.
    static void removeBeforeExit();

private:
    QTemporaryDir folder_;
    static ScratchHome* current_;
};
