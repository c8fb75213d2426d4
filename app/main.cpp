#include "app/build_info.h"
#include "app/ui/wheel_guard.h"
#include "app/window/main_window.h"
#include "app/window/start_up.h"
#include "app/window/termination_signals.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    setApplicationIdentity();
    applyStoredAppearance();

    SpinWheelGuard wheelGuard;
    application.installEventFilter(&wheelGuard);

    MainWindow window(buildTimestamp());
    window.show();
    closeOnTerminationSignals(window);
    queueStartRequests(window, QApplication::arguments());
    return QApplication::exec();
}
