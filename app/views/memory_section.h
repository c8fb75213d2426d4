#pragma once

#include "app/ui/panel_section.h"

class Memories;
class QComboBox;
class QLabel;
class TraceList;

/// Stores and clears the memories, and chooses how the active trace is combined with one.
class MemorySection : public PanelSection
{
    Q_OBJECT

public:
    MemorySection(Memories& memories, TraceList& traces, QWidget* parent = nullptr);

private:
    QLayout* makeSlotButtons();
    void syncMemoryControls();

    Memories& memories_;
    TraceList& traces_;
    QLabel* memoryLabel_;
    QComboBox* memoryCombo_;
    QComboBox* memoryModeCombo_;
};
