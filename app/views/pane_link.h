#pragma once

#include <QObject>

class ChartPane;
class DisplayOptions;
class Limits;
class Markers;
class Memories;
class References;
class TraceList;

/// Joins chart panes to the features whose state they show and edit.
class PaneLink : public QObject
{
public:
    PaneLink(TraceList& traces, DisplayOptions& options, const Memories& memories, const References& references,
             Markers& markers, const Limits& limits);

    /// Gives a new pane everything but the sweep, and from then on every change, wherever the pane is and whether it
    /// shows or not. What the user does on it goes back to the features.
    void attach(ChartPane* pane);

private:
    template <typename Feature>
    void follow(ChartPane* pane, const Feature& feature, void (Feature::*changed)(),
                void (PaneLink::*push)(ChartPane*) const);
    void connectEdits(ChartPane* pane);
    void onPaneScaleChanged(int traceNumber, bool autoOn, double perDiv, double ref);

    void pushTraces(ChartPane* pane) const;
    void pushScaleTrace(ChartPane* pane) const;
    void pushOptions(ChartPane* pane) const;
    void pushMemories(ChartPane* pane) const;
    void pushReferences(ChartPane* pane) const;
    void pushMarkers(ChartPane* pane) const;
    void pushLimits(ChartPane* pane) const;

    TraceList& traces_;
    DisplayOptions& options_;
    const Memories& memories_;
    const References& references_;
    Markers& markers_;
    const Limits& limits_;
};
