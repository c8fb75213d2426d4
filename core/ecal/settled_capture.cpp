#include "core/ecal/settled_capture.h"

#include "core/base/error_text.h"
#include "core/base/log.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ecal {

namespace {

constexpr int kSettlingMs = 180;
constexpr int kBetweenCyclesMs = 150;
constexpr int kMaxCycles = 12;
constexpr int kMaxAttempts = 3;
constexpr double kChangeThreshold = 0.02; // about −34 dB
constexpr double kGridToleranceHz = 1.0;
// Two sweeps of a standard that holds still pass for noise at least 99.99 % of the time while every parameter carries
// noise, and as often from about 50 points up while only one does.
constexpr double kNoiseMargin = 1.2;
constexpr double kMedianSpread = 4.0;

constexpr std::array kParams{SParam::S11, SParam::S21, SParam::S12, SParam::S22};

/// The upper median: for an even count, the upper of the two middle values.
double upperMedian(QList<double> values)
{
    const auto median = values.begin() + values.size() / 2;
    std::nth_element(values.begin(), median, values.end());
    return *median;
}

/// The change between two sweeps that their noise alone can explain. Noise differs from point to point, while what a
/// moving relay or a drifting analyser changes between the sweeps turns smoothly with frequency. So the noise is read
/// off the second difference of the change along the points, which a smooth change hardly reaches and in which white
/// noise scatters √6 times as much as in the change itself (√2 in the first difference, all that two points leave).
/// Scaled back, it is judged like the change (the upper median of each point's largest value), and widened by how far
/// a median of that many values may stray: about 1/√count. Where a reading turns far from one point to the next, a
/// moving relay passes for noise as well.
double noiseAllowance(const Sweep& a, const Sweep& b)
{
    const qsizetype count = a.size();
    if (count != b.size() || count < 2)
        return 0.0;
    const auto change = [&](qsizetype i, SParam param) { return b[i].value(param) - a[i].value(param); };
    const bool second = count > 2;
    QList<double> roughness(second ? count - 2 : 1);
    for (qsizetype j = 0; j < roughness.size(); ++j) {
        for (const SParam param : kParams) {
            const Complex difference = second ? change(j, param) - 2.0 * change(j + 1, param) + change(j + 2, param)
                                              : change(1, param) - change(0, param);
            roughness[j] = std::fmax(roughness[j], std::abs(difference));
        }
    }
    const double noise = upperMedian(roughness) / std::sqrt(second ? 6.0 : 2.0);
    return noise * (kNoiseMargin + kMedianSpread / std::sqrt(double(roughness.size())));
}

} // namespace

double sweepChange(const Sweep& a, const Sweep& b)
{
    if (a.size() != b.size() || a.isEmpty())
        return qInf();

    QList<double> changes(a.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        // `fmax` passes over a difference that is not a number, which could not be ordered below.
        for (const SParam param : kParams)
            changes[i] = std::fmax(changes[i], std::abs(a[i].value(param) - b[i].value(param)));
    }
    return upperMedian(std::move(changes));
}

bool sweepChanged(const Sweep& a, const Sweep& b, double threshold)
{
    return sweepChange(a, b) > threshold;
}

bool sweepsAgree(const Sweep& a, const Sweep& b)
{
    return !sweepChanged(a, b, std::max(kChangeThreshold, noiseAllowance(a, b)));
}

SettledCapture::SettledCapture(SweepSource source, double startHz, double stopHz, int points, Wait wait)
    : source_(std::move(source))
    , startHz_(startHz)
    , stopHz_(stopHz)
    , points_(points)
    , wait_(std::move(wait))
{
}

std::optional<Sweep> SettledCapture::captureSweep(QString* error)
{
    std::optional<Sweep> latest;
    for (int cycle = 0; cycle < kMaxCycles; ++cycle) {
        wait_(cycle == 0 ? kSettlingMs : kBetweenCyclesMs);
        const std::optional<Sweep> sweep = sweepWithRetries(latest ? nullptr : error);
        if (!sweep)
            break;
        if (isSettled(*sweep, latest))
            return deliver(*sweep);
        latest = sweep;
    }
    if (!latest)
        return std::nullopt;

    logMessage(LogLevel::Warning, "SabrelCAL relay switch not confirmed; continuing with latest reading");
    return deliver(*latest);
}

std::optional<Sweep> SettledCapture::sweepWithRetries(QString* error) const
{
    for (int attempt = 1;; ++attempt) {
        QString fault;
        const Sweep sweep = source_(startHz_, stopHz_, points_, &fault);
        if (fault.isEmpty())
            fault = faultOf(sweep);
        if (fault.isEmpty())
            return sweep;

        if (attempt == kMaxAttempts) {
            const QString message = QString("Sweep error: %1").arg(fault);
            logMessage(LogLevel::Warning, message);
            fail(error, message);
            return std::nullopt;
        }
        logMessage(LogLevel::Info, QString("ECal sweep retry %1 (%2)").arg(attempt).arg(fault));
    }
}

/// A standard after the first must differ clearly from the one before it; the first has none to differ from. And a
/// relay that breaks before it makes, engages late or is still settling shows the unterminated port, or a blend of it
/// and the standard, which differs from the standard before as well: so every standard must also hold still from one
/// sweep to the next. Noise alone can change a sweep by more than the threshold, so "clearly" means by more than the
/// noise that the two sweeps of this standard show, too: else a relay that still shows the standard before would pass.
bool SettledCapture::isSettled(const Sweep& sweep, const std::optional<Sweep>& latest) const
{
    if (!latest || !sweepsAgree(*latest, sweep))
        return false;
    return previous_.isEmpty() ||
           sweepChanged(previous_, sweep, std::max(kChangeThreshold, noiseAllowance(*latest, sweep)));
}

/// Why the sweep cannot be used, or an empty text.
QString SettledCapture::faultOf(const Sweep& sweep) const
{
    if (sweep.size() != points_)
        return QString("sweep returned %1 of %2 points").arg(sweep.size()).arg(points_);
    for (qsizetype i = 0; i < sweep.size(); ++i) {
        const double f = sweep[i].freq;
        const bool rising = std::isfinite(f) && (i == 0 ? f >= 0.0 : f > sweep[i - 1].freq);
        if (!rising || (!grid_.isEmpty() && std::abs(f - grid_[i]) > kGridToleranceHz))
            return "sweep frequency grid differs from the requested calibration grid";
    }
    return {};
}

Sweep SettledCapture::deliver(const Sweep& sweep)
{
    if (grid_.isEmpty())
        grid_ = sweepFrequencies(sweep);
    previous_ = sweep;
    return sweep;
}

} // namespace ecal
