#pragma once

#include "core/base/sweep_point.h"

#include <optional>

/// The values are stored in settings files. `Off` still sums up the best match.
enum class AnalysisKind { Off, SwrBand, Resonances, LcMatch, Filter, Crystal, Cable, SeriesLc, ShuntLc };

struct AnalysisRequest
{
    AnalysisKind kind = AnalysisKind::Off;
    double velocityFactor = 0.66;  ///< of the cable
    std::optional<double> matchHz; ///< where the L/C match is designed; empty: at the best match

    bool operator==(const AnalysisRequest&) const = default;
};

/// The result in a few lines. Only the summary and the text for an empty sweep follow the language.
QString analysisText(const Sweep& data, const AnalysisRequest& request);
