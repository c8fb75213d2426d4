#pragma once

#include <QObject>

class ChartGrid;
class PanelHost;
class Profiles;
class QSplitter;
class SettingsStore;

/// Brings back at the next start what the user left: the profile, the window's place and the read-out panels.
class Session : public QObject
{
    Q_OBJECT

public:
    /// The widgets whose arrangement is part of the session.
    struct Layout
    {
        ChartGrid& charts;
        QSplitter& chartSplit;
        PanelHost& markersHost;
        PanelHost& analysisHost;
        PanelHost& logHost;
    };

    /// Watches `window` being moved, resized and first shown by itself.
    Session(SettingsStore& store, Profiles& profiles, Layout layout, QWidget* window);

    /// Restores everything, the window's geometry first, and starts saving from time to time. Call it once.
    void restoreSession();

    /// Saves shortly after the last of a burst of changes.
    void scheduleSessionSave();

    /// The last save, made while the floating panels still float. None follows it.
    void finish();

signals:
    void logVisibilityRestored(bool shown);
};
