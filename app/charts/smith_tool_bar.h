#pragma once

#include "app/charts/chart_tools.h"
#include "core/analysis/readout.h"

/// The tools of a Smith pane: the read-out format and the admittance grid. Only the user's choices are signalled.
class SmithToolBar : public ChartToolRow
{
    Q_OBJECT

public:
    explicit SmithToolBar(QWidget* parent = nullptr);

    void showState(SmithReadout readout, bool admittance);

signals:
    void readoutChosen(SmithReadout mode);
    void admittanceToggled(bool on);

private:
    QComboBox* readoutCombo_;
    QToolButton* admittanceButton_;
};
