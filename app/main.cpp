#include "app/build_info.h"
#include "app/ui/wheel_guard.h"
#include "app/window/main_window.h"
#include "app/window/start_up.h"
#include "app/window/termination_signals.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // A logout may come at any moment, also while the window is being built.
    catchTerminationSignals();
    QApplication application(argc, argv);
    setApplicationIdentity();
    applyStoredAppearance();

    SpinWheelGuard wheelGuard;
    application.installEventFilter(&wheelGuard);

    MainWindow window(buildTimestamp());
    closeOnTerminationSignals(window);
    window.show();
    queueStartRequests(window, QApplication::arguments());
    return QApplication::exec();
}
