#pragma once

#include "app/ui/panel_section.h"
#include "core/calibration/cal_kit.h"

#include <optional>

class CalibrationState;
class StatusLine;

/// The coefficients of the calibration kit, and their import and export.
class KitSection : public PanelSection
{
public:
    KitSection(CalibrationState& calibration, StatusLine& status);

private:
    void addCoefficients();
    void showKit();
    void syncKitWidgets(const CalKit& kit);
    CalKit kitFromWidgets() const;
    void applyKitEdits();

    void importKit();
    std::optional<CalKit> chooseKit(const QString& fileText);
    void exportKit();

    CalibrationState& calibration_;
    StatusLine& status_;
    CalKit shownKit_; ///< the boxes are written only for another kit, never under the user's fingers
    QList<QDoubleSpinBox*> kitSpins_;
    QCheckBox* loadCFirstCheck_ = nullptr;
    QLabel* kitLabel_ = nullptr;
};
