/*
 * Redirects the folders, display platform and locale that the process looks up in its environment,
 * with all folders inside one temporary directory. The constructor must run before anything reads
 * these variables, and it registers the object in current_ so that the static removeBeforeExit can
 * find it.
 */
#include "tests/support/scratch_home.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

ScratchHome* ScratchHome::current_ = nullptr;

ScratchHome::ScratchHome(const QByteArray& platform)
{
    current_ = this;
    if (!folder_.isValid())
        qFatal("Cannot create a scratch home folder: %s", qPrintable(folder_.errorString()));

    qputenv("HOME", folder_.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", folder_.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", folder_.filePath("config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", folder_.filePath("data").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", folder_.filePath("cache").toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", platform);
    qputenv("LC_ALL", "C.UTF-8");
    // LANGUAGE is a separate list of preferred translations, which setting LC_ALL does not clear.
    qunsetenv("LANGUAGE");

    QCoreApplication::setOrganizationName("Orvane");
    QCoreApplication::setApplicationName("Quarlyn");
}

ScratchHome::~ScratchHome()
{
    current_ = nullptr;
}

void ScratchHome::wipe()
{
    // QSettings keeps its own copy of the file for the life of the process.
    QSettings().clear();
    QDir(folder_.filePath("data")).removeRecursively();
}

void ScratchHome::removeBeforeExit()
{
    // Without a living ScratchHome this does nothing.
    if (current_)
        current_->folder_.remove();
}
