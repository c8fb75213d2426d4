#include "core/analysis/time_domain.h"

#include "core/analysis/inverse_fft.h"
#include "core/base/interpolation.h"
#include "core/base/units.h"

namespace {

constexpr qsizetype kMinPoints = 4;
constexpr int kMaxBesselTerms = 64;

/// The modified Bessel function of the first kind and order 0, by its power series.
double besselI0(double y)
{
    const double quarterSquare = y * y / 4.0;
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k <= kMaxBesselTerms && term >= 1e-16 * sum; ++k) {
        term *= quarterSquare / (k * k);
        sum += term;
    }
    return sum;
}

/// The Kaiser window before it is divided by its peak, I0(β).
double kaiserShape(int i, int n, double beta)
{
    const double u = 2.0 * i / (n - 1) - 1.0;
    return besselI0(beta * std::sqrt(std::max(1.0 - u * u, 0.0)));
}

/// A low-pass spectrum is mirrored about DC, so it takes the falling half of a window twice as long.
void applyWindow(QList<Complex>& spectrum, TimeDomainWindow window, bool lowPass)
{
    if (window != TimeDomainWindow::Normal && window != TimeDomainWindow::Maximum)
        return;
    const double beta = window == TimeDomainWindow::Normal ? 6.0 : 13.0;
    const double peak = besselI0(beta);
    const int n = int(spectrum.size());
    const int offset = lowPass ? n - 1 : 0;
    for (int j = 0; j < n; ++j)
        spectrum[j] *= kaiserShape(offset + j, offset + n, beta) / peak;
}

QList<Complex> evenlySpacedS11(const Sweep& points, double stepHz)
{
    QList<double> grid(points.size());
    for (qsizetype j = 0; j < grid.size(); ++j)
        grid[j] = points.first().freq + double(j) * stepHz;
    return resampleTerm(sweepFrequencies(points), sweepValues(points, SParam::S11), grid);
}

/// Appends the negative frequencies of a real response.
void mirror(QList<Complex>& spectrum)
{
    const qsizetype n = spectrum.size();
    spectrum.resize(2 * n);
    for (qsizetype m = 1; m < n; ++m)
        spectrum[2 * n - m] = std::conj(spectrum[m]);
}

} // namespace

double kaiserWindow(int i, int n, double beta)
{
    return n < 2 ? 1.0 : kaiserShape(i, n, beta) / besselI0(beta);
}

QList<TdrSample> timeDomainTransform(const Sweep& points, const TimeDomainParams& params)
{
    if (points.size() < kMinPoints || !(points.last().freq > points.first().freq))
        return {};
    const bool lowPass = params.mode != TimeDomainMode::BandPass;
    const double stepHz = (points.last().freq - points.first().freq) / double(points.size() - 1);

    QList<Complex> spectrum = evenlySpacedS11(points, stepHz);
    applyWindow(spectrum, params.window, lowPass);
    if (lowPass)
        mirror(spectrum);
    const QList<Complex> response = inverseFft(spectrum);

    // The response is periodic: its second half is also the time before 0.
    const qsizetype count = response.size();
    const qsizetype first = lowPass ? -points.size() : 0;
    QList<TdrSample> samples;
    samples.reserve(count);
    double step = 0.0;
    for (qsizetype i = first; i < first + count; ++i) {
        const Complex y = response[i < 0 ? i + count : i] / double(count);
        step += y.real();
        const double value = !lowPass ? std::abs(y) : params.mode == TimeDomainMode::LowPassStep ? step : y.real();
        const double time = double(i) / (double(count) * stepHz);
        samples.append({time, kSpeedOfLight * params.velocityFactor * time / 2.0, value});
    }
    return samples;
}
