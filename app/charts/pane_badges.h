#pragma once

#include "core/analysis/limit_line.h"

#include <QObject>
#include <QPoint>

#include <optional>

class QLabel;
class QWidget;

/// The two labels that float over a pane: the chart number in its corner, and PASS or FAIL in the middle of its plot.
class PaneBadges : public QObject
{
public:
    /// Becomes a child of `pane` and follows its size.
    explicit PaneBadges(QWidget* pane);

    void setChartNumber(int number);

    /// Nothing hides the verdict.
    void setVerdict(const std::optional<LimitTestResult>& verdict);

    /// In the pane's coordinates.
    void setVerdictCentre(QPoint centre);

    /// Takes up the current theme and language.
    void restyle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* numberBadge_;
    QLabel* limitBadge_;
    std::optional<LimitTestResult> verdict_;
    QPoint verdictCentre_;
};
