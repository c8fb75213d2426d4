#pragma once

#include "core/settings/settings_owner.h"

#include <QWidget>

class DisplayOptions;
class Limits;
class Markers;
class Memories;
class References;
class TraceList;

/// Creates and places the chart panes of the layout, keeps each supplied with what it shows, and passes the user's
/// actions on them to the features concerned.
class ChartGrid : public QWidget, public SettingsOwner
{
    Q_OBJECT

public:
    ChartGrid(TraceList& traces, DisplayOptions& options, const Memories& memories, const References& references,
              Markers& markers, const Limits& limits, QWidget* parent = nullptr);

    int displayLayout() const;
    void setDisplayLayout(int layout);

    /// The chart slot that fills the grid; −1 for none.
    int maximizedSlot() const;
    void setMaximizedSlot(int slot);

    void leavePaneFullscreen();

    /// While sweeping continuously the charts trade looks for speed.
    void setContinuous(bool on);

    /// Follows a change of theme.
    void refreshStyle();

    void collectSettings(Settings& settings) const override;
    void applySettings(const Settings& settings) override;

signals:
    void layoutChanged();
    void panesRebuilt();
    void displayPanelRequested();
};
