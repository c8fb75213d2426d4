#pragma once

#include <QSplitter>

#include <array>

class PanelHost;

/// The left part of the window: the charts above the Markers and Analysis read-outs, and the log below those.
class ChartColumn : public QSplitter
{
    Q_OBJECT

public:
    /// Takes over the three widgets.
    ChartColumn(QWidget* charts, QWidget* markerTable, QWidget* analysisView, QWidget* parent = nullptr);
    ~ChartColumn() override;

    PanelHost& markersHost() const { return *markersHost_; }
    PanelHost& analysisHost() const { return *analysisHost_; }
    PanelHost& logHost() const { return *logHost_; }

    void setLogVisible(bool on);
    void toggleMarkersFloating();
    void toggleLogFloating();
    void dockFloatingPanels();

    /// A floating panel is no descendant of the window, whose retranslation therefore misses it.
    void retranslateFloatingPanels();
    /// Follows a change of theme.
    void restyle();

signals:
    /// A panel has floated or docked, or the read-out area is shared differently.
    void arrangementChanged();
    /// The user has hidden the log with its own button.
    void logClosed();

private:
    std::array<PanelHost*, 3> hosts() const { return {markersHost_, analysisHost_, logHost_}; }
    void toggleFilling(PanelHost* host);
    void fitReadoutArea();

    PanelHost* markersHost_;
    PanelHost* analysisHost_;
    PanelHost* logHost_;
    QSplitter* readoutSplit_;
    PanelHost* fillingHost_ = nullptr; ///< the one that has the read-out area to itself
};
