#include "core/ecal/settled_capture.h"

#include "core/base/error_text.h"
#include "core/base/log.h"

#include <algorithm>
#include <cmath>

namespace ecal {

namespace {

constexpr int kSettlingMs = 180;
constexpr int kBetweenCyclesMs = 150;
constexpr int kMaxCycles = 12;
constexpr int kMaxAttempts = 3;
constexpr double kChangeThreshold = 0.02; // about −34 dB
constexpr double kGridToleranceHz = 1.0;

} // namespace

double sweepChange(const Sweep& a, const Sweep& b)
{
    if (a.size() != b.size() || a.isEmpty())
        return qInf();

    QList<double> changes(a.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        // `fmax` passes over a difference that is not a number, which could not be ordered below.
        for (const SParam param : {SParam::S11, SParam::S21, SParam::S12, SParam::S22})
            changes[i] = std::fmax(changes[i], std::abs(a[i].value(param) - b[i].value(param)));
    }
    const auto median = changes.begin() + changes.size() / 2;
    std::nth_element(changes.begin(), median, changes.end());
    return *median;
}

bool sweepChanged(const Sweep& a, const Sweep& b, double threshold)
{
    return sweepChange(a, b) > threshold;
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

/// A standard after the first must differ clearly from the one before it. The first has none to differ from, and a
/// relay that engages late or is still settling shows the unterminated port instead, which can pass for an OPEN: so
/// the first must hold still from one sweep to the next.
bool SettledCapture::isSettled(const Sweep& sweep, const std::optional<Sweep>& latest) const
{
    if (previous_.isEmpty())
        return latest && !sweepChanged(*latest, sweep, kChangeThreshold);
    return sweepChanged(previous_, sweep, kChangeThreshold);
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
