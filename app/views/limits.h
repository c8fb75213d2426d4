#pragma once

#include "app/views/trace_value_cache.h"
#include "core/analysis/limit_line.h"
#include "core/settings/settings_owner.h"

#include <QObject>

#include <optional>

class CalibrationState;
class TraceList;

enum class LimitSide { Upper, Lower };

/// The upper and the lower limit line, and the verdict on the tested trace. No widgets.
class Limits : public QObject, public SettingsOwner
{
    Q_OBJECT

public:
    Limits(const TraceList& traces, const CalibrationState& calibration, QObject* parent = nullptr);

    bool limitEnabled() const { return limitEnabled_; }
    void setLimitEnabled(bool on);

    /// Whether the test is on and has a line to test against.
    bool active() const;

    /// The indices of the traces that can be chosen for the test: those on a rectangular chart.
    QList<int> candidates() const;
    /// The index of the tested trace. When that leaves its chart, the first candidate takes its place.
    int limitTrace() const { return limitTrace_; }
    void setLimitTrace(int index);

    /// The points of a line, in the order in which they were entered.
    const QList<LimitPoint>& line(LimitSide side) const { return side == LimitSide::Upper ? limitUpper_ : limitLower_; }
    /// The new point repeats the value of the last one.
    void addPoint(LimitSide side, double freqHz);
    void setPoint(LimitSide side, int index, const LimitPoint& point);
    void removePoint(LimitSide side, int index);

    /// Empty until data has been tested: until a line has reached a value of the tested trace.
    std::optional<LimitTestResult> verdict() const { return verdict_; }

    /// Tests the present sweep.
    void refreshLimits();

    void collectSettings(Settings& settings) const override;
    void applySettings(const Settings& settings) override;

signals:
    /// The switch, the tested trace, a point or the verdict may be different.
    void changed();
    /// Points have come or gone.
    void linesReplaced();

private:
    QList<LimitPoint>& editLine(LimitSide side) { return side == LimitSide::Upper ? limitUpper_ : limitLower_; }
    void announceLines();

    const TraceList& traces_;
    const CalibrationState& calibration_;
    bool limitEnabled_ = false;
    int limitTrace_ = 0;
    QList<LimitPoint> limitUpper_;
    QList<LimitPoint> limitLower_;
    std::optional<LimitTestResult> verdict_;
    TraceValueCache values_;
};
