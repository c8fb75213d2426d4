#pragma once

#include "core/settings/settings_owner.h"

#include <QObject>

class CalibrationState;
class Markers;

/// The chosen analysis of the sweep, as text. No widgets.
class Analysis : public QObject, public SettingsOwner
{
    Q_OBJECT

public:
    Analysis(const CalibrationState& calibration, const Markers& markers, QObject* parent = nullptr);

    /// Analyses the present sweep.
    void refreshAnalysis();

    void collectSettings(Settings& settings) const override;
    void applySettings(const Settings& settings) override;

signals:
    void changed();
};
