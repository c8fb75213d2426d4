#pragma once

#include "core/settings/settings_owner.h"

#include <QObject>

class CalibrationState;
class SweepControl;

/// Saves the corrected sweep as Touchstone or CSV, when asked or after every sweep.
class Exporter : public QObject, public SettingsOwner
{
    Q_OBJECT

public:
    Exporter(const SweepControl& sweeps, const CalibrationState& calibration, QWidget* window);

    void saveS1P();
    void saveS2P();
    void saveCsv();
    /// Call it after every good sweep.
    void autoSaveSweep();

    void collectSettings(Settings& settings) const override;
    void applySettings(const Settings& settings) override;

signals:
    void changed();
};
