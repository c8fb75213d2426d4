#pragma once

#include "app/ui/panel_section.h"
#include "core/settings/named_slots.h"

#include <optional>

class CalibrationState;
class QLineEdit;
class StatusLine;

/// The calibrations kept under names for the present profile, and the export and import of one as a file.
class SlotsSection : public PanelSection
{
public:
    SlotsSection(CalibrationState& calibration, StatusLine& status);

    /// Until this has been called there are no slots, and none can be saved.
    void loadCalSlotStore();

private:
    void rebuildCalSlotList();
    QWidget* makeSlotRow(const QString& name);

    void saveCalSlot();
    void loadCalSlot(const QString& name);
    void deleteCalSlot(const QString& name);
    void exportCalSlot();
    void importCalSlot();
    bool recall(const QJsonObject& document);

    CalibrationState& calibration_;
    StatusLine& status_;
    std::optional<NamedSlots> calSlotStore_;
    Profile listedProfile_;
    QLineEdit* calSlotNameEdit_;
    QVBoxLayout* calSlotListLayout_ = nullptr;
};
