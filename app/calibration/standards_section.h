/*
 * Declares a panel section that sends clicks to CalibrationState and redraws itself from the
 * state's summary.
 */
#pragma once

#include "app/calibration/standard_index.h"
#include "app/ui/panel_section.h"

#include <QMap>

class CalibrationState;

/// The buttons that measure the standards, the calibration's status, and Reset, Done and Discard.
class StandardsSection : public PanelSection
{
public:
    explicit StandardsSection(CalibrationState& calibration);

    void setTwoPort(bool twoPort);

private:
    RowItem standardButton(StandardIndex standard, const QString& name, const QString& english,
                           const QString& toolTip = {});
    void addStandards();
    void addStagingButtons();
    void showState();

    CalibrationState& calibration_;
    // Holds the capture buttons of both ports, for showState() to walk through.
    QMap<StandardIndex, QPushButton*> standardButtons_;
    // Set while the constructor runs, so setTwoPort can rely on it afterwards.
    QWidget* port2CalGroup_ = nullptr;
    QLabel* calStatusLabel_ = nullptr;
    QPushButton* calResetButton_ = nullptr;
    QPushButton* calDoneButton_ = nullptr;
    QPushButton* calDiscardButton_ = nullptr;
};
