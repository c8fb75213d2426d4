#pragma once

#include "app/ui/panel_window.h"

class Analysis;
class Limits;
class Stimulus;
class TraceList;

/// The Measure panel: the choice of analysis and the editors of the limit test.
class MeasurePanel : public PanelWindow
{
    Q_OBJECT

public:
    MeasurePanel(Analysis& analysis, Limits& limits, const TraceList& traces, const Stimulus& stimulus,
                 QWidget* window);

private:
    FormGrid addAlignedGrid();
    void addAnalysisChoice(Analysis& analysis);
    void addLimitChoice(Limits& limits, const TraceList& traces);
};
