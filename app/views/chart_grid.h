#pragma once

#include "app/views/pane_link.h"
#include "core/analysis/trace.h"
#include "core/settings/settings_owner.h"

#include <QWidget>

#include <array>

class ChartPane;
class QGridLayout;
class QShortcut;

/// Creates and places the chart panes of the layout, keeps each supplied with what it shows, and passes the user's
/// actions on them to the features concerned.
class ChartGrid : public QWidget, public SettingsOwner
{
    Q_OBJECT

public:
    ChartGrid(TraceList& traces, DisplayOptions& options, const Memories& memories, const References& references,
              Markers& markers, const Limits& limits, QWidget* parent = nullptr);

    /// One for each chart of the layout, by slot.
    const QList<ChartPane*>& panes() const { return panes_; }
    /// Those that no maximised pane covers. The others need no sweeps.
    QList<ChartPane*> shownPanes() const;

    /// `slot` is one of the layout's.
    ChartKind chartKind(int slot) const { return slotArr_.at(slot); }

    int displayLayout() const { return displayLayout_; }
    void setDisplayLayout(int layout);

    /// The chart slot that fills the grid; −1 for none.
    int maximizedSlot() const { return maximizedSlot_; }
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
    /// Panes have been created or uncovered: `shownPanes` are to be given the present sweep at once.
    void sweepNeeded();
    void panesRebuilt();
    void displayPanelRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout(int layout);
    bool updateChartKinds();
    void rebuildChartPanes();
    ChartPane* createPane(int slot);
    void layoutChartGrid();
    void toggleMaximizedSlot(int slot);
    void showPaneFullscreen(ChartPane* pane);
    void updateFastPaint();

    TraceList& traces_;
    PaneLink link_;
    QGridLayout* grid_;
    QShortcut* escShortcut_;

    /// The slots beyond the layout keep their last kind, as settings files do.
    std::array<ChartKind, kChartSlotCount> slotArr_{};
    int displayLayout_ = 1;
    int maximizedSlot_ = -1;
    QList<ChartPane*> panes_;
    ChartPane* fullscreenPane_ = nullptr;
    bool continuous_ = false;
    bool fastPaint_ = false;
};
