#pragma once

#include "core/analysis/limit_line.h"
#include "core/settings/settings_owner.h"

#include <QObject>

#include <optional>

class CalibrationState;
class TraceList;

/// The upper and the lower limit line, and the verdict on the tested trace. No widgets.
class Limits : public QObject, public SettingsOwner
{
    Q_OBJECT

public:
    Limits(const TraceList& traces, const CalibrationState& calibration, QObject* parent = nullptr);

    /// Whether the test is on and has a line to test against.
    bool active() const;
    /// The index of the tested trace.
    int limitTrace() const;
    const QList<LimitPoint>& limitUpper() const;
    const QList<LimitPoint>& limitLower() const;
    /// Empty until data has been tested.
    std::optional<LimitTestResult> verdict() const;

    /// Tests the present sweep.
    void refreshLimits();

    void collectSettings(Settings& settings) const override;
    void applySettings(const Settings& settings) override;

signals:
    void changed();
};
