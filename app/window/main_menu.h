#pragma once

#include <QMenu>

class Connection;
class DeviceTools;
class DisplayOptions;
class Exporter;

/// The File, Device, View and Help menus behind the header's menu button.
class MainMenu : public QMenu
{
    Q_OBJECT

public:
    /// Its shortcuts are also given to `window`, so that they work while a narrow header hides the button.
    MainMenu(Exporter& exporter, Connection& connection, DeviceTools& tools, DisplayOptions& options, QWidget* window);

    /// Offers the DFU update only where it applies.
    void followDevice();
    /// Ticks "Show log" without reporting it.
    void setShowLog(bool on);

signals:
    void quitRequested();
    void showLogToggled(bool on);
    void floatMarkersRequested();
    void floatLogRequested();
    void aboutRequested();

private:
    QMenu* addSubmenu(const QString& english);
    void addFileMenu(Exporter& exporter);
    void addDeviceMenu(Connection& connection);
    void addViewMenu(DisplayOptions& options);

    DeviceTools& tools_;
    QAction* firmwareAction_ = nullptr;
    QAction* showLogAction_ = nullptr;
};
