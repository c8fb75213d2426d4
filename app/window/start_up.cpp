/*
 * Prepares names, theme and language before the window exists, then queues the requests made at
 * the start. `setApplicationIdentity` has to come first, because the default `QSettings` finds its
 * store by the names set there.
 */
#include "app/window/start_up.h"

#include "app/ui/language.h"
#include "app/ui/theme.h"
#include "app/window/main_window.h"
#include "core/settings/store_keys.h"

#include <QApplication>
#include <QIcon>
#include <QSettings>

void setApplicationIdentity()
{
    const QString profile = qEnvironmentVariable("QUARLYN_PROFILE");
    QApplication::setApplicationName(profile.isEmpty() ? "Quarlyn" : "Quarlyn-" + profile);
    QApplication::setOrganizationName("Orvane");
    QApplication::setApplicationVersion(QUARLYN_VERSION);

    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QString(":/icons/quarlyn-%1.png").arg(size), {size, size});
    QApplication::setWindowIcon(icon);
}

void applyStoredAppearance()
{
    const QSettings settings;
    setThemeMode(themeFromCode(settings.value(storeKey::kTheme, "auto").toString()));
    setLanguage(languageFromSetting(settings.value(storeKey::kLanguage, "auto").toString()));
}

void queueStartRequests(MainWindow& window, const QStringList& arguments)
{
    // Queued calls wait until the event loop runs and keep their order. With "--sim --run" the
    // window connects, sweeps once and then arms continuous sweeping.
    const auto queue = [&window](void (MainWindow::*request)()) {
        QMetaObject::invokeMethod(&window, request, Qt::QueuedConnection);
    };
    if (arguments.contains("--sim")) {
        queue(&MainWindow::connectSimulator);
        queue(&MainWindow::sweepOnce);
    }
    if (arguments.contains("--run"))
        queue(&MainWindow::armContinuous);
    // A value of blanks counts as unset, but any other text turns this on, even "0".
    if (!qEnvironmentVariable("QUARLYN_AUTOCONNECT").trimmed().isEmpty())
        queue(&MainWindow::autoConnect);
}
