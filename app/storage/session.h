#pragma once

#include "app/storage/window_placement.h"
#include "core/settings/settings.h"

#include <QObject>
#include <QTimer>
#include <QVariantMap>

#include <optional>

class ChartGrid;
class PanelHost;
class Profiles;
class QSplitter;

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

    /// Watches `window` being moved and resized by itself.
    Session(SettingsStore& store, Profiles& profiles, Layout layout, QWidget* window);

    /// Restores everything, the window's geometry first, and starts saving from time to time. Call it once.
    void restoreSession();

    /// Saves shortly after the last of a burst of changes.
    void scheduleSessionSave();

    void saveSession();

    /// The last save, made while the floating panels still float. None follows it. It is on disk on return, since the
    /// program may yet wait for a flash, or be ended by a logout.
    void finish();

signals:
    void logVisibilityRestored(bool shown);

private:
    /// All that decides whether the periodic check saves.
    struct Snapshot
    {
        Settings settings;
        QRect geometry;
        bool maximized = false;
        QVariantMap arrangement;

        bool operator==(const Snapshot&) const = default;
    };

    Snapshot sessionSnapshot() const;
    QVariantMap arrangement() const;
    void restoreArrangement();

    SettingsStore& store_;
    Profiles& profiles_;
    const Layout layout_;
    QWidget* window_;

    WindowPlacement placement_;
    QTimer sessionSaveTimer_;
    QTimer sessionTimer_;
    bool sessionSaveEnabled_ = false; ///< from the restore until the window closes
    std::optional<Snapshot> savedSnapshot_;
};
