#include "core/ecal/settled_capture.h"

#include "core/base/error_text.h"
#include "core/base/log.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <utility>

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

// From this many points on, the difference of two sweeps is long enough to tell noise from a change by its shape.
constexpr qsizetype kShapePoints = 11;
// Noise is measured in runs of at least this many points along a longer sweep.
constexpr qsizetype kNoiseRun = 128;
// Noise may carry a point's difference past its bound at this many points of all parameters together.
constexpr int kPointsPastNoise = 2;
// Below any analyser's noise: differences this small are the same reading.
constexpr double kResolution = 1e-6;
// How far what a second move fails to repeat of the first may follow the first, by correlation, for noise alone; a
// relay that closes on its standard in fewer than about ten sweeps follows it further once it stands out of the noise.
constexpr double kMaxCorrelation = 0.8;
// Noise correlated from point to point is partly explained by a change through two delays; the pair of sweeps reads its
// power off what is left, and counts on at least this share of it.
constexpr double kLeastUnexplainedShare = 1e-4;
// From this many unexplained values on, 101 points, the noise with what its colour gives back is bounded as the
// sweep's own values are. A shorter sweep learns the colour's power from so few values that it may stray high, and a
// relay's last step may hide in a few points: there it is bounded as tightly as on a sweep of 201 points.
constexpr qsizetype kLongRows = 99;
constexpr qsizetype kShortColourRows = 199;
// How far the change between two sweeps of the standard before and of this one may stray from that between two of
// this one alone, both made of noise whose colour gives the median over the points as few as a handful of values.
constexpr double kNoiseChangeMargin = 3.0;
// How many times its move noise alone may turn a reading: more rarely than once in a hundred sweeps, also for noise
// that is correlated along the sweep as far as it goes.
constexpr double kMaxTurns = 6.0;
// How far the estimate of a drift may stray, in noise powers of a point.
constexpr double kDriftNoise = 0.5;
// A steady move repeats itself from one sweep to the next within this share of it; a relay settles faster.
constexpr double kSteadyShare = 0.05;

constexpr std::array kParams{SParam::S11, SParam::S21, SParam::S12, SParam::S22};

/// The upper median: for an even count, the upper of the two middle values.
double upperMedian(QList<double> values)
{
    const auto median = values.begin() + values.size() / 2;
    std::nth_element(values.begin(), median, values.end());
    return *median;
}

/// One parameter's change from `a` to `b`, point by point.
QList<Complex> changeOf(const Sweep& a, const Sweep& b, SParam param)
{
    QList<Complex> change(a.size());
    for (qsizetype i = 0; i < a.size(); ++i)
        change[i] = b[i].value(param) - a[i].value(param);
    return change;
}

bool isFinite(Complex value)
{
    return std::isfinite(value.real()) && std::isfinite(value.imag());
}

/// What a change leaves unexplained from the third point on, in units of one point's noise. A relay or a drift changes
/// a reading at a few delays, noise at all of them. A change through two delays, however fast each turns from point to
/// point, follows c[i] = p·c[i−1] + q·c[i−2]; noise follows no such rule. So p and q are fitted by least squares, and
/// what is left over is the noise, filtered by 1 − p·D − q·D², which multiplies its power by 1 + |p|² + |q|². The
/// value is not a number where a point of the three is not.
QList<double> unexplainedOf(const QList<Complex>& change)
{
    const auto usable = [&](qsizetype i) {
        return isFinite(change[i]) && isFinite(change[i - 1]) && isFinite(change[i - 2]);
    };
    // The normal equations [g11 g12; g12* g22]·[p; q] = [b1; b2].
    double g11 = 0.0;
    double g22 = 0.0;
    Complex g12;
    Complex b1;
    Complex b2;
    for (qsizetype i = 2; i < change.size(); ++i) {
        if (!usable(i))
            continue;
        g11 += std::norm(change[i - 1]);
        g22 += std::norm(change[i - 2]);
        g12 += std::conj(change[i - 1]) * change[i - 2];
        b1 += std::conj(change[i - 1]) * change[i];
        b2 += std::conj(change[i - 2]) * change[i];
    }
    Complex p;
    Complex q;
    if (const double determinant = g11 * g22 - std::norm(g12); determinant > 1e-12 * g11 * g22) {
        p = (g22 * b1 - g12 * b2) / determinant;
        q = (g11 * b2 - std::conj(g12) * b1) / determinant;
    } else if (g11 > 0.0) {
        p = b1 / g11; // a change through one delay alone
    }

    const double gain = std::sqrt(1.0 + std::norm(p) + std::norm(q));
    QList<double> unexplained;
    for (qsizetype i = 2; i < change.size(); ++i)
        unexplained.append(usable(i) ? std::abs(change[i] - p * change[i - 1] - q * change[i - 2]) / gain : qQNaN());
    return unexplained;
}

/// The noise power E|n|² of noise whose |n|² are `powers`. The few strongest values, where a change sets in or a single
/// point jumps, are left out: the mean of the smallest three quarters of |n|², which for noise is this fraction of the
/// mean, (1 − (1 + ln 4) / 4) / (3 / 4).
double trimmedNoisePower(QList<double> powers)
{
    static const double trimmedMean = (1.0 - 0.25 * (1.0 + std::log(4.0))) / 0.75;
    if (powers.isEmpty())
        return 0.0;
    std::sort(powers.begin(), powers.end());
    const auto kept = qsizetype(std::ceil(0.75 * double(powers.size())));
    return std::accumulate(powers.begin(), powers.begin() + kept, 0.0) / double(kept) / trimmedMean;
}

/// The noise power of each point of a change, read off what the change leaves unexplained, and from how many values
/// at least each was read.
struct NoisePowers
{
    QList<double> ofPoint;
    qsizetype rows = 0;
};

/// Trace noise grows with the reading, and so changes its size along a sweep: a long change is read in runs of at
/// least `kNoiseRun` unexplained values, and each point by the run that it lies in.
NoisePowers noisePowers(const QList<Complex>& change)
{
    const QList<double> unexplained = unexplainedOf(change); // its value r belongs to point r + 2
    const qsizetype rows = unexplained.size();
    const qsizetype runs = std::max<qsizetype>(rows / kNoiseRun, 1);
    NoisePowers noise{QList<double>(change.size(), 0.0), rows / runs};
    for (qsizetype run = 0; run < runs; ++run) {
        const qsizetype from = run * rows / runs;
        const qsizetype to = (run + 1) * rows / runs;
        QList<double> powers;
        for (qsizetype r = from; r < to; ++r) {
            if (std::isfinite(unexplained[r]))
                powers.append(unexplained[r] * unexplained[r]);
        }
        const double power = trimmedNoisePower(std::move(powers));
        std::fill(noise.ofPoint.begin() + (run == 0 ? 0 : from + 2), noise.ofPoint.begin() + to + 2, power);
    }
    return noise;
}

/// How far past its noise power a point's |change|², and the mean |change|² over the points, may lie when there are
/// `rows` unexplained values to read the noise from. The estimate from few rows strays far below the truth more often,
/// hence the terms in 1/rows. They are no wider than needed for two sweeps of pure Gaussian noise to disagree about
/// once in 2,500 pairs at 11 points, and more rarely with more points (simulated with noise on all four parameters
/// and on one alone): such a disagreement costs one more sweep, and only eleven in a row a warning, while wider ones
/// let a relay still settling behind a test cable pass for noise at 11 points.
double pointBound(qsizetype rows)
{
    const auto m = double(rows);
    return 14.0 + 600.0 / (m * m) + 3e4 / (m * m * m * m);
}

double powerBound(qsizetype rows)
{
    const auto m = double(rows);
    return 1.0 + 6.0 / std::sqrt(m) + 500.0 / (m * m) + 1.2e4 / (m * m * m * m);
}

/// Whether noise explains a change of one parameter: every point but those counted in `pastNoise` lies within what
/// noise of its power reaches, and the change carries no more power than noise gives it. A change at a few delays, as
/// a moving relay's or a drift's is, adds power without adding to what is left unexplained.
bool noiseExplains(const QList<Complex>& change, double unexplainedShare, double colourPower, int& pastNoise)
{
    // What the fit explains of correlated noise is given back, but no more than the noise had before: a change as
    // smooth as the noise passes for noise only while it is no larger. Either reading of the noise may explain the
    // change: what it leaves unexplained, within the bounds that its few values need on a short sweep, or that with
    // what the colour gives back, within bounds no wider than a long sweep's.
    const NoisePowers noise = noisePowers(change);
    const qsizetype rows = change.size() - 2;
    const double pointScale = pointBound(noise.rows);
    const double colourPointScale = pointBound(rows < kLongRows ? kShortColourRows : noise.rows);
    const double powerScale = powerBound(rows);
    const double colourPowerScale = powerBound(rows < kLongRows ? kShortColourRows : rows);
    double total = 0.0;
    double expected = 0.0;
    qsizetype finite = 0;
    for (qsizetype i = 0; i < change.size(); ++i) {
        if (!isFinite(change[i]))
            continue; // a point that no sweep can read tells nothing
        const double unexplained = noise.ofPoint[i];
        const double coloured = unexplained + std::min(unexplained * (1.0 / unexplainedShare - 1.0), colourPower);
        const double reach = std::max(pointScale * unexplained, colourPointScale * coloured);
        pastNoise += std::abs(change[i]) > std::max(std::sqrt(reach), kResolution);
        total += std::norm(change[i]);
        expected += std::max(powerScale * unexplained, colourPowerScale * coloured);
        ++finite;
    }
    return finite == 0 || total <= std::max(expected, double(finite) * kResolution * kResolution);
}

/// How rough a change is from point to point, on the scale of its second difference along the points, which a smooth
/// change hardly reaches and in which white noise scatters √6 times as much as in the change itself. From
/// `kShapePoints` on, it is what the change leaves unexplained (see `unexplainedOf`) on that scale. A sweep of two
/// points has only the first difference, in which noise scatters √2 times as much.
QList<double> roughnessOf(const QList<Complex>& change)
{
    QList<double> roughness;
    if (change.size() >= kShapePoints) {
        for (const double value : unexplainedOf(change))
            roughness.append(value * std::sqrt(6.0));
    } else if (change.size() == 2) {
        roughness.append(std::abs(change[1] - change[0]));
    } else {
        for (qsizetype j = 0; j + 2 < change.size(); ++j)
            roughness.append(std::abs(change[j] - 2.0 * change[j + 1] + change[j + 2]));
    }
    return roughness;
}

/// The change between two sweeps that their noise alone can explain, judged like the change (the upper median of each
/// point's largest value) and widened by how far a median of that many values may stray: about 1/√count.
double noiseAllowance(const Sweep& a, const Sweep& b)
{
    const qsizetype count = a.size();
    if (count != b.size() || count < 2)
        return 0.0;
    QList<double> roughness(std::max<qsizetype>(count - 2, 1));
    for (const SParam param : kParams) {
        const QList<double> values = roughnessOf(changeOf(a, b, param));
        for (qsizetype j = 0; j < roughness.size(); ++j)
            roughness[j] = std::fmax(roughness[j], values[j]); // `fmax` passes over a value that is not a number
    }
    const double noise = upperMedian(roughness) / std::sqrt(count > 2 ? 6.0 : 2.0);
    return noise * (kNoiseMargin + kMedianSpread / std::sqrt(double(roughness.size())));
}

/// How far noise and a drift alone may carry the change between the sweep before a switch and one after it, as `a` and
/// `b`, two sweeps of one standard, show it. Their own change is a sample of exactly that, whatever the noise's colour;
/// `noiseAllowance` reads it off the roughness of white noise more precisely.
double changeAllowance(const Sweep& a, const Sweep& b)
{
    return std::max({kChangeThreshold, noiseAllowance(a, b), kNoiseChangeMargin * sweepChange(a, b)});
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

bool sweepsAgree(const Sweep& a, const Sweep& b, const NoiseColour& colour)
{
    if (a.size() != b.size() || a.size() < kShapePoints)
        return !sweepChanged(a, b, std::max(kChangeThreshold, noiseAllowance(a, b)));

    int pastNoise = 0;
    const double share = std::clamp(colour.unexplainedShare, kLeastUnexplainedShare, 1.0);
    for (std::size_t p = 0; p < kParams.size(); ++p) {
        if (!noiseExplains(changeOf(a, b, kParams[p]), share, colour.power[p], pastNoise))
            return false;
    }
    return pastNoise <= kPointsPastNoise;
}

bool sweepsMoveSteadily(const Sweep& first, const Sweep& second, const Sweep& third)
{
    if (first.size() != second.size() || second.size() != third.size() || third.size() < kShapePoints)
        return false;

    // At each point, the three readings a, b and c give the move y1 = (c − a)/√2 and what the second sweep's move did
    // not repeat of the first's, y2 = (a − 2b + c)/√6. Noise that is new in every sweep gives both the same power and
    // leaves them uncorrelated, whatever its colour or its size along the sweep; a steady drift adds to y1 alone. A
    // relay that closes on its standard moves less each sweep, so y2 carries a part of y1's change with the opposite
    // sign, and a contact that opened during the last sweep one with the same sign.
    double moves = 0.0;
    double turns = 0.0;
    double shared = 0.0;
    for (const SParam param : kParams) {
        for (qsizetype i = 0; i < third.size(); ++i) {
            const Complex a = first[i].value(param);
            const Complex b = second[i].value(param);
            const Complex c = third[i].value(param);
            if (!isFinite(a) || !isFinite(b) || !isFinite(c))
                continue;
            const Complex move = (c - a) / std::sqrt(2.0);
            const Complex turn = (a - 2.0 * b + c) / std::sqrt(6.0);
            moves += std::norm(move);
            turns += std::norm(turn);
            shared += std::real(std::conj(move) * turn);
        }
    }
    // What the move carries beyond the noise, which gives y1 as much power as y2, is the drift of two sweeps. Its
    // estimate strays by up to half the noise power of a point, for noise that is correlated along the whole sweep;
    // a relay that closes steadily moves further.
    const auto points = double(third.size());
    if (std::max(moves - turns, 0.0) / 2.0 >
        (kChangeThreshold * kChangeThreshold + kDriftNoise * turns / points) * points)
        return false;
    if (moves <= kResolution * kResolution * double(third.size()))
        return turns <= kResolution * kResolution * double(third.size());
    // A reading that went and came back, as a relay that is not at rest does, turns far more than it moves.
    if (turns > kMaxTurns * moves)
        return false;
    const double correlation = shared / std::sqrt(moves * turns);
    const double share = shared / moves;
    return std::abs(correlation) <= kMaxCorrelation || std::abs(share) <= kSteadyShare;
}

NoiseColour noiseColourOf(const Sweep& first, const Sweep& second, const Sweep& third)
{
    if (first.size() != second.size() || second.size() != third.size() || third.size() < kShapePoints)
        return {};
    // What the second move did not repeat of the first is noise alone, drift or no drift (see `sweepsMoveSteadily`),
    // once the part of it that follows the move, as a relay's last steps would, is taken out. Its difference carries
    // the noise of one sweep six times over.
    std::array<QList<Complex>, kParams.size()> moves;
    std::array<QList<Complex>, kParams.size()> turns;
    double shared = 0.0;
    double moved = 0.0;
    for (std::size_t p = 0; p < kParams.size(); ++p) {
        for (qsizetype i = 0; i < third.size(); ++i) {
            const Complex a = first[i].value(kParams[p]);
            const Complex b = second[i].value(kParams[p]);
            const Complex c = third[i].value(kParams[p]);
            moves[p].append(isFinite(a) && isFinite(c) ? c - a : Complex{});
            turns[p].append(a - 2.0 * b + c);
            if (isFinite(moves[p].last()) && isFinite(turns[p].last())) {
                shared += std::real(std::conj(moves[p].last()) * turns[p].last());
                moved += std::norm(moves[p].last());
            }
        }
    }
    const double follows = moved > 0.0 ? shared / moved : 0.0;
    NoiseColour colour;
    double unexplained = 0.0;
    double total = 0.0;
    for (std::size_t p = 0; p < kParams.size(); ++p) {
        QList<Complex> noise(third.size());
        for (qsizetype i = 0; i < third.size(); ++i)
            noise[i] = (turns[p][i] - follows * moves[p][i]) / std::sqrt(6.0);
        const QList<double> rows = unexplainedOf(noise);
        double power = 0.0;
        qsizetype counted = 0;
        for (qsizetype r = 0; r < rows.size(); ++r) {
            if (std::isfinite(rows[r])) {
                unexplained += rows[r] * rows[r];
                power += std::norm(noise[r + 2]);
                ++counted;
            }
        }
        total += power;
        // A change between two sweeps carries the noise of both.
        colour.power[p] = counted > 0 ? 2.0 * power / double(counted) : 0.0;
    }
    colour.unexplainedShare = total > 0.0 ? std::clamp(unexplained / total, kLeastUnexplainedShare, 1.0) : 1.0;
    return colour;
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
    std::optional<Sweep> beforeLatest;
    for (int cycle = 0; cycle < kMaxCycles; ++cycle) {
        wait_(cycle == 0 ? kSettlingMs : kBetweenCyclesMs);
        const std::optional<Sweep> sweep = sweepWithRetries(latest ? nullptr : error);
        if (!sweep)
            break;
        if (isSettled(*sweep, latest, beforeLatest))
            return deliver(*sweep);
        beforeLatest = std::exchange(latest, sweep);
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
/// sweep to the next, as far as noise can tell. An analyser that drifts never holds still; its reading moves on as
/// steadily as it moved before, while a settling relay's moves shrink. Noise alone can change a sweep by more than the
/// threshold, so "clearly" means by more than the noise that the two sweeps of this standard show, too: else a relay
/// that still shows the standard before would pass.
bool SettledCapture::isSettled(const Sweep& sweep, const std::optional<Sweep>& latest,
                               const std::optional<Sweep>& beforeLatest)
{
    if (!latest)
        return false;
    const bool agree = sweepsAgree(*latest, sweep, colour_);
    const bool steady = !agree && beforeLatest && sweepsMoveSteadily(*beforeLatest, *latest, sweep);
    if (!(agree || steady) ||
        (!previous_.isEmpty() && !sweepChanged(previous_, sweep, changeAllowance(*latest, sweep))))
        return false;
    if (steady)
        colour_ = noiseColourOf(*beforeLatest, *latest, sweep);
    return true;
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
