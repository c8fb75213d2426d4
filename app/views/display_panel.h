#pragma once

#include "app/ui/panel_window.h"

class ChartGrid;
class DisplayOptions;
class Memories;
class References;
class TraceList;

/// The Display panel: layout, traces, scale, memories, references and time domain, each a section of its own.
class DisplayPanel : public PanelWindow
{
    Q_OBJECT

public:
    DisplayPanel(ChartGrid& charts, TraceList& traces, DisplayOptions& options, Memories& memories,
                 References& references, QWidget* window);
};
