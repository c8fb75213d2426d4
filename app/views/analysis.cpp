/*
 * Keeps the analysis text in step with the choice, the corrected sweep and the selected marker. A
 * changed choice is signalled first and then analysed, and `textChanged` follows only if the text
 * differs. Only marker changes are watched here, so after new sweep data `refreshAnalysis` must be
 * called.
 */
#include "app/views/analysis.h"

#include "app/calibration/calibration_state.h"
#include "app/views/markers.h"
#include "core/settings/settings.h"

Analysis::Analysis(const CalibrationState& calibration, const Markers& markers, QObject* parent)
    : QObject(parent)
    , calibration_(calibration)
    , markers_(markers)
{
    // The matching network is the one for the selected marker, so it moves with it.
    connect(&markers, &Markers::changed, this, [this] {
        // `request_.matchHz` is the frequency last analysed, so marker changes that leave it alone
        // cost nothing.
        if (kind() == AnalysisKind::LcMatch && markerHz() != request_.matchHz)
            refreshAnalysis();
    });
    refreshAnalysis();
}

void Analysis::setKind(AnalysisKind kind)
{
    request_.kind = kind;
    announceChoice();
}

void Analysis::setVelocityFactor(double velocityFactor)
{
    request_.velocityFactor = velocityFactor;
    announceChoice();
}

void Analysis::refreshAnalysis()
{
    request_.matchHz = markerHz();
    const QString text = analysisText(calibration_.correctedData(), request_);
    if (std::exchange(text_, text) != text)
        emit textChanged();
}

void Analysis::collectSettings(Settings& settings) const
{
    settings.measureMode = static_cast<int>(kind());
    settings.vf = velocityFactor();
}

void Analysis::applySettings(const Settings& settings)
{
    // A stored number outside the known kinds keeps the present one. The velocity factor is
    // limited instead: 0 becomes 0.1.
    if (settings.measureMode >= 0 && settings.measureMode < kAnalysisChoiceCount)
        request_.kind = static_cast<AnalysisKind>(settings.measureMode);
    request_.velocityFactor = std::clamp(settings.vf, 0.1, 1.0);
    announceChoice();
}

std::optional<double> Analysis::markerHz() const
{
    const Marker& marker = markers_.selected();
    return marker.on ? std::optional(marker.freq) : std::nullopt;
}

void Analysis::announceChoice()
{
    emit choiceChanged();
    refreshAnalysis();
}
