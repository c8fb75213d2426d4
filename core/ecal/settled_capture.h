#pragma once

#include "core/base/sweep_point.h"
#include "core/ecal/module.h"

#include <array>
#include <functional>
#include <optional>

namespace ecal {

/// What three sweeps of a standard that held still or drifted steadily showed of the analyser's noise, which keeps its
/// colour from one standard to the next. The default knows nothing of it, as for white noise.
struct NoiseColour
{
    /// The share of the noise's power that a change through two delays leaves unexplained: 1 for white noise, less for
    /// noise correlated from point to point.
    double unexplainedShare = 1.0;
    /// Its power at a point, of S11, S21, S12 and S22.
    std::array<double, 4> power{qInf(), qInf(), qInf(), qInf()};
};

/// Performs one blocking linear sweep. On failure it returns too few points or fills `error`, which is never null.
using SweepSource = std::function<Sweep(double startHz, double stopHz, int points, QString* error)>;

/// The median over the points of the largest difference of an S-parameter; infinite if the sweeps do not compare.
double sweepChange(const Sweep& a, const Sweep& b);
bool sweepChanged(const Sweep& a, const Sweep& b, double threshold);
/// Whether two sweeps of one standard agree: noise explains their difference at every point but a few, and as a whole,
/// however fast the difference turns from point to point. Sweeps too short to show the shape of their difference agree
/// when their change is within the change threshold, or within what the noise measured between them explains.
/// Noise correlated from point to point passes once `colour` tells how much of it a change through two delays explains.
bool sweepsAgree(const Sweep& a, const Sweep& b, const NoiseColour& colour = {});
/// Whether three sweeps of one standard, at equal intervals, show a reading that holds still or moves on as it moved
/// before, as a drifting analyser's does, by no more than the change threshold beyond its noise: not a relay that is
/// still closing on its standard. Noise of any colour and of any size along the sweep passes, as long as each sweep has
/// its own.
bool sweepsMoveSteadily(const Sweep& first, const Sweep& second, const Sweep& third);
/// The noise of three such sweeps, from enough points to tell its colour.
NoiseColour noiseColourOf(const Sweep& first, const Sweep& second, const Sweep& third);

/// Takes the sweeps of one calibration, one after each switch of the relays. A sweep taken too early still shows the
/// standard before, or a relay still on its way to the new one, so it sweeps until the reading has clearly changed and
/// then holds still.
class SettledCapture
{
public:
    SettledCapture(SweepSource source, double startHz, double stopHz, int points, Wait wait);

    /// The sweep of the standard that has just been switched in. If the reading never changes or never holds still,
    /// the latest one.
    std::optional<Sweep> captureSweep(QString* error = nullptr);

    /// The frequencies of the first sweep delivered, which all later ones have to match.
    const QList<double>& grid() const { return grid_; }

private:
    std::optional<Sweep> sweepWithRetries(QString* error) const;
    bool isSettled(const Sweep& sweep, const std::optional<Sweep>& latest, const std::optional<Sweep>& beforeLatest);
    QString faultOf(const Sweep& sweep) const;
    Sweep deliver(const Sweep& sweep);

    SweepSource source_;
    double startHz_;
    double stopHz_;
    int points_;
    Wait wait_;
    QList<double> grid_;
    Sweep previous_;
    NoiseColour colour_; ///< as the last standard that took three sweeps showed it
};

} // namespace ecal
