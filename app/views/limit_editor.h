#pragma once

#include "app/ui/panel_section.h"
#include "app/views/limits.h"

class Stimulus;

/// Edits one limit line, a row for each of its points.
class LimitEditor : public PanelSection
{
    Q_OBJECT

public:
    LimitEditor(Limits& limits, LimitSide side, const Stimulus& stimulus, QWidget* parent = nullptr);

private:
    void rebuildRows();
    QWidget* makePointRow(int index);

    Limits& limits_;
    const LimitSide side_;
    QLayout* rows_ = nullptr;
};
