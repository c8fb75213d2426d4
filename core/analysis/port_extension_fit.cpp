/*
 * Estimates the delay and loss of a line from its reflection. The delay comes from the total phase
 * turn over the span, the loss from a straight line fitted to decibels against the square root of
 * frequency. The two estimates are independent, but one that is not finite discards the whole fit.
 */
#include "core/analysis/port_extension_fit.h"

#include "core/base/units.h"

#include <numeric>

namespace {

struct Line
{
    double intercept;
    double slope;
};

// The list must not be empty; fitPortExtension ensures at least 3 values.
double mean(const QList<double>& values)
{
    return std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

Line leastSquares(const QList<double>& x, const QList<double>& y)
{
    const double meanX = mean(x);
    const double meanY = mean(y);
    double covariance = 0.0;
    double variance = 0.0;
    for (qsizetype i = 0; i < x.size(); ++i) {
        covariance += (x[i] - meanX) * (y[i] - meanY);
        variance += (x[i] - meanX) * (x[i] - meanX);
    }
    // With all x equal there is no slope to find, and the intercept becomes the mean of y.
    const double slope = variance == 0.0 ? 0.0 : covariance / variance;
    return {meanY - slope * meanX, slope};
}

/// The sum of the phase steps, each taken in (−π, π].
double totalPhaseTurn(const QList<Complex>& values)
{
    double total = 0.0;
    for (qsizetype i = 1; i < values.size(); ++i) {
        double step = std::arg(values[i]) - std::arg(values[i - 1]);
        if (step > std::numbers::pi)
            step -= kTwoPi;
        else if (step <= -std::numbers::pi)
            step += kTwoPi;
        total += step;
    }
    return total;
}

} // namespace

PortExtensionFit fitPortExtension(const QList<Complex>& reflection, const QList<double>& freqs)
{
    if (reflection.size() < 3 || reflection.size() != freqs.size())
        return {};

    PortExtensionFit fit{.lossFreq = freqs.last()};
    // A turn of −2π over 100 MHz gives 10 ns. In zero span the delay stays 0.
    if (freqs[1] != freqs.first())
        fit.delay = -totalPhaseTurn(reflection) / (kTwoPi * (freqs.last() - freqs.first()));

    QList<double> rootFreqs(freqs.size());
    QList<double> oneWayLossDb(freqs.size());
    // The root is 1 at lossFreq, so the slope is the loss added there.
    std::ranges::transform(freqs, rootFreqs.begin(), [&](double freqHz) { return std::sqrt(freqHz / fit.lossFreq); });
    // The wave passes the line twice: a reflection of −6 dB means 3 dB one way.
    std::ranges::transform(reflection, oneWayLossDb.begin(), [](Complex s) { return -toDb(std::abs(s)) / 2.0; });
    const Line loss = leastSquares(rootFreqs, oneWayLossDb);
    fit.dcLossDb = loss.intercept;
    fit.lossDb = loss.slope;

    // A NaN that got into a port extension would blank every later sweep.
    return std::isfinite(fit.delay + fit.dcLossDb + fit.lossDb) ? fit : PortExtensionFit();
}
