/*
 * Answers sweeps from the closed-form models or from an imported list, and can drop its own link
 * after a set number of them. `open` arms that countdown; `sweep` spends it, then chooses between
 * `replay` and `model`. Once the link is lost it stays lost until the next `open`. Noise is added
 * only to the modelled readings of the plain form.
 */
#include "core/device/simulator/simulator_vna.h"

#include "core/base/error_text.h"
#include "core/base/interpolation.h"
#include "core/device/driver_errors.h"
#include "core/device/simulator/sim_models.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kNoiseSpan = 1.5e-4;
constexpr double kReplayToleranceHz = 1.0;
constexpr double kMsPerPoint = 0.02;
constexpr int kScreenWidth = 160;
constexpr int kScreenHeight = 120;
constexpr int kScreenFrame = 2;

// Filled with `startHz` first, so a single point is the start itself and the division by `points -
// 1` is never reached with zero. Zero or fewer points give an empty grid.
QList<double> linearGrid(double startHz, double stopHz, int points)
{
    QList<double> grid(std::max(0, points), startHz);
    for (int i = 1; i < points; ++i)
        grid[i] = startHz + i * (stopHz - startHz) / (points - 1);
    return grid;
}

} // namespace

SimulatorVna::SimulatorVna(bool twoPortDemo)
    : twoPortDemo_(twoPortDemo)
{
    setKind(DeviceKind::Simulator);
    info_.name = twoPortDemo ? "SabrelVNA demo" : "Simulator";
    info_.fwMajor = 2;
    info_.fwMinor = 2;
    info_.maxPoints = 1001;
    info_.maxHz = 6.3e9;
    info_.valid = true;
}

void SimulatorVna::setImportedData(const Sweep& points, bool twoPort)
{
    importedPoints_ = points;
    importedTwoPort_ = twoPort;
    dutModel_ = SimDut::Imported;
}

bool SimulatorVna::open(const QString& /*port*/, QString* /*error*/)
{
    constexpr auto kDropAfter = "QUARLYN_SIM_DROP_AFTER";
    // With 2, two sweeps succeed and the third fails. A value that is no number counts as 0 and
    // fails the first sweep; -1 never reaches zero.
    sweepsUntilDrop_ = qEnvironmentVariableIsSet(kDropAfter) ? qEnvironmentVariableIntValue(kDropAfter) : -1;
    linkLost_ = false;
    open_ = true;
    return true;
}

Sweep SimulatorVna::sweep(double startHz, double stopHz, int points, QString* error)
{
    if (sweepsUntilDrop_ == 0) {
        linkLost_ = true;
        fail(error, kNoDataText);
        return {};
    }
    if (sweepsUntilDrop_ > 0)
        --sweepsUntilDrop_;

    // Without imported points the sweep falls back to the models, where `Imported` reads as the
    // antenna or, in the two-port form, as the band-pass.
    const bool imported = dutModel_ == SimDut::Imported && !importedPoints_.isEmpty();
    const Sweep result = imported ? replay(startHz, stopHz, points) : model(startHz, stopHz, points);
    mutableStats().records += result.size();
    // Calculated, not measured: 1001 points give 21.02 ms.
    mutableStats().lastSweepMs = points * kMsPerPoint + 1.0;
    return result;
}

Sweep SimulatorVna::replay(double startHz, double stopHz, int points) const
{
    // A request for the imported grid gets the points back without interpolation. Only the count
    // and both ends are compared. The list must not be empty, which `sweep` has checked.
    const bool ownGrid = points == importedPoints_.size() &&
                         std::abs(startHz - importedPoints_.first().freq) <= kReplayToleranceHz &&
                         std::abs(stopHz - importedPoints_.last().freq) <= kReplayToleranceHz;
    return ownGrid ? importedPoints_ : resampleSweep(importedPoints_, linearGrid(startHz, stopHz, points));
}

Sweep SimulatorVna::model(double startHz, double stopHz, int points) const
{
    Sweep result;
    result.reserve(std::max(0, points));
    for (const double hz : linearGrid(startHz, stopHz, points))
        result.append(twoPortDemo_ ? twoPortSimReading(dutModel_, hz) : withNoise(plainSimReading(dutModel_, hz)));
    return result;
}

SweepPoint SimulatorVna::withNoise(SweepPoint point) const
{
    // Noise falls with the square root of the averaging, so 4 halves it. `setAveraging` keeps the
    // divisor at 1 or more.
    const double span = kNoiseSpan / std::sqrt(averaging_);
    const auto draw = [span] { return (double(std::rand()) / RAND_MAX - 0.5) * span; };
    for (Complex* value : {&point.s11, &point.s21}) {
        // Drawn in a statement of its own, because the order in which function arguments are
        // evaluated is unspecified. This fixes which random number goes to which part.
        const double imag = draw();
        *value += Complex(draw(), imag);
    }
    return point;
}

void SimulatorVna::setAveraging(int n)
{
    averaging_ = std::max(1, n);
}

bool SimulatorVna::screenshot(Screenshot* out, QString* /*error*/)
{
    *out = {kScreenWidth, kScreenHeight, QByteArray(kScreenWidth * kScreenHeight * 3, '\0')};
    // The buffer starts out black, so skipping two pixels on each side leaves a black frame around
    // the gradient.
    for (int row = kScreenFrame; row < kScreenHeight - kScreenFrame; ++row) {
        for (int column = kScreenFrame; column < kScreenWidth - kScreenFrame; ++column) {
            char* pixel = out->rgb.data() + (row * kScreenWidth + column) * 3;
            pixel[0] = static_cast<char>(column * 255 / kScreenWidth);
            pixel[1] = static_cast<char>(row * 255 / kScreenHeight);
            pixel[2] = 120;
        }
    }
    return true;
}
