/*
 * Builds the submenus and connects each entry either straight to the object that does the work or
 * to a signal of the menu that its owner handles. Entries react to the user's click alone, so
 * followDevice() and setShowLog() can bring the menu up to date without setting anything off.
 */
#include "app/window/main_menu.h"

#include "app/device/connection.h"
#include "app/device/device_tools.h"
#include "app/storage/exporter.h"
#include "app/ui/named.h"
#include "app/ui/translate.h"
#include "app/views/display_options.h"

namespace {

/// `slot` follows the user's choices only, not what the program ticks.
template <typename Receiver, typename Slot>
QAction* addEntry(QMenu* menu, const QString& english, Receiver* receiver, Slot slot)
{
    QAction* action = menu->addAction(english);
    setTranslatedText(action, english);
    // triggered carries the new tick, which a slot with a bool parameter receives and others
    // ignore. setChecked() does not emit it, which keeps a program-made tick from coming back as a
    // request.
    QObject::connect(action, &QAction::triggered, receiver, slot);
    return action;
}

} // namespace

MainMenu::MainMenu(Exporter& exporter, Connection& connection, DeviceTools& tools, DisplayOptions& options,
                   QWidget* window)
    : QMenu(window)
    , tools_(tools)
{
    addFileMenu(exporter);
    addDeviceMenu(connection);
    addViewMenu(options);
    addEntry(addSubmenu("&Help"), "About Quarlyn", this, &MainMenu::aboutRequested);
    // Has to follow addViewMenu(), which creates the action.
    window->addAction(showLogAction_);
}

void MainMenu::followDevice()
{
    firmwareAction_->setVisible(tools_.dfuOffered());
}

void MainMenu::setShowLog(bool on)
{
    showLogAction_->setChecked(on);
}

QMenu* MainMenu::addSubmenu(const QString& english)
{
    QMenu* menu = addMenu(english);
    // A submenu's title belongs to its menu action, so the translation is attached there.
    setTranslatedText(menu->menuAction(), english);
    return menu;
}

void MainMenu::addFileMenu(Exporter& exporter)
{
    QMenu* menu = addSubmenu("&File");
    addEntry(menu, "Save S1P...", &exporter, &Exporter::saveS1P);
    addEntry(menu, "Save S2P...", &exporter, &Exporter::saveS2P);
    addEntry(menu, "Save CSV...", &exporter, &Exporter::saveCsv);
    menu->addSeparator();
    // Only a request: whoever handles it can still find that the window refuses to close.
    addEntry(menu, "&Quit", this, &MainMenu::quitRequested);
}

void MainMenu::addDeviceMenu(Connection& connection)
{
    QMenu* menu = addSubmenu("&Device");
    addEntry(menu, "Connect / Disconnect", &connection, &Connection::toggleConnect);
    firmwareAction_ =
        named("firmwareAction", addEntry(menu, "Firmware update (DFU)...", &tools_, &DeviceTools::openDfuWindow));
}

void MainMenu::addViewMenu(DisplayOptions& options)
{
    QMenu* menu = addSubmenu("&View");
    QAction* logX =
        named("logXAction", addEntry(menu, "Logarithmic frequency axis", &options, &DisplayOptions::applyLogX));
    logX->setCheckable(true);
    logX->setChecked(options.logX());
    // The axis can also be changed elsewhere, so the tick follows the options and not just the
    // click. The action is the context object, which ends the connection when it is deleted.
    connect(&options, &DisplayOptions::changed, logX, [logX, &options] { logX->setChecked(options.logX()); });
    menu->addSeparator();

    // Starts unticked and does not know whether the log is visible; setShowLog() has to tell it.
    showLogAction_ = named("showLogAction", addEntry(menu, "Show log", this, &MainMenu::showLogToggled));
    showLogAction_->setCheckable(true);
    showLogAction_->setShortcut(Qt::CTRL | Qt::Key_L);
    showLogAction_->setShortcutContext(Qt::ApplicationShortcut); // a floating log has the focus itself
    menu->addSeparator();

    // These two are plain commands without a tick, as a panel can also be docked by other means.
    addEntry(menu, "Float markers panel", this, &MainMenu::floatMarkersRequested);
    addEntry(menu, "Float log panel", this, &MainMenu::floatLogRequested);
}
