#pragma once

#include "app/views/analysis_text.h"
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

    AnalysisKind kind() const { return request_.kind; }
    void setKind(AnalysisKind kind);

    double velocityFactor() const { return request_.velocityFactor; }
    void setVelocityFactor(double velocityFactor);

    const QString& text() const { return text_; }

    /// Analyses the present sweep.
    void refreshAnalysis();

    void collectSettings(Settings& settings) const override;
    void applySettings(const Settings& settings) override;

signals:
    /// The kind or the velocity factor has been set.
    void choiceChanged();
    void textChanged();

private:
    std::optional<double> markerHz() const;
    void announceChoice();

    const CalibrationState& calibration_;
    const Markers& markers_;
    AnalysisRequest request_;
    QString text_;
};
