/*
 * Computes what the simulator reads at one frequency, in two steps: a switch picks the ideal
 * response of the model, and an error box then distorts it. `plainSimReading` takes the response
 * from `plainDut` and applies a one-port box; `twoPortSimReading` takes it from `twoPortDut` and
 * applies `SignalPath::read` once per direction. Nothing here keeps state or draws random numbers,
 * so the same model and frequency give the same reading. Frequencies must be above zero, because
 * several models divide by them.
 */
#include "core/device/simulator/sim_models.h"

#include "core/base/units.h"

#include <cmath>

namespace {

using namespace std::complex_literals;

struct Response
{
    Complex reflection;
    Complex transmission;
};

double angular(double hz)
{
    return kTwoPi * hz;
}

Complex phasor(double magnitude, double radians)
{
    return magnitude * Complex(std::cos(radians), std::sin(radians));
}

// Zero at the centre, positive above it and negative below: twice the centre gives 2 - 0.5 = 1.5,
// half of it gives -1.5.
double detuning(double hz, double centreHz)
{
    return hz / centreHz - centreHz / hz;
}

Response termination(Complex ohms)
{
    return {(ohms - kReferenceOhms) / (ohms + kReferenceOhms), 0.0};
}

/// 38 Ω, resonant at 435 MHz.
Response antenna(double hz)
{
    return termination({38.0, 532.0 * detuning(hz, 435e6)});
}

/// 33 Ω, 120 nH and 47 pF in series.
Response seriesRlc(double hz)
{
    const double omega = angular(hz);
    return termination({33.0, omega * 120e-9 - 1.0 / (omega * 47e-12)});
}

/// A third-order Butterworth band-pass, 12 MHz wide at 145 MHz, with a delay of 6 ns.
Response filter(double hz)
{
    // Centre over bandwidth scales the detuning so that `x` is close to ±1 at the band edges; 151
    // MHz gives about 0.98.
    const double x = 145.0 / 12.0 * detuning(hz, 145e6);
    const Complex through = 0.84 / Complex(1.0 - 2.0 * x * x, 2.0 * x - x * x * x);
    // The reflection comes from `through` before the delay is applied. At the centre `through` is
    // 0.84, so the reflection is 0.97 * sqrt(1 - 0.7056), about 0.53.
    return {0.97 * std::sqrt(1.0 - through * through), through * phasor(1.0, -angular(hz) * 6e-9)};
}

/// A 10 MHz crystal (10 mH, 25.33 fF, 20 Ω) with a holder of 4 pF, in series between the ports.
Response crystal(double hz)
{
    const double omega = angular(hz);
    const Complex motional(20.0, omega * 10e-3 - 1.0 / (omega * 2.5330295910584442e-14));
    const Complex holder(0.0, -1.0 / (omega * 4e-12));
    const Complex ohms = motional * holder / (motional + holder);
    // A series impedance sees the reference resistance on both sides, hence the factor of two.
    // Reflection and transmission add up to 1.
    const Complex loop = ohms + 2.0 * kReferenceOhms;
    return {ohms / loop, 2.0 * kReferenceOhms / loop};
}

/// 3 m with a velocity factor of 0.66 and 0.0115 dB/m at 100 MHz. The reflection travels it twice.
Response cable(double hz)
{
    constexpr double kMetres = 3.0;
    const double lossDb = kMetres * 0.0115 * std::sqrt(hz / 100e6);
    // 1.98e8 m/s is 0.66 times the speed of light, so one pass over 3 m takes about 15.2 ns.
    const Complex onePass = phasor(fromDb(-lossDb), -angular(hz) * kMetres / 1.98e8);
    return {onePass * onePass, onePass};
}

Response plainDut(SimDut model, double hz)
{
    switch (model) {
    case SimDut::Filter:
        return filter(hz);
    case SimDut::Crystal:
        return crystal(hz);
    case SimDut::Cable:
        return cable(hz);
    case SimDut::Rlc:
        return seriesRlc(hz);
    case SimDut::Open:
        return {1.0, 0.0};
    case SimDut::Short:
        return {-1.0, 0.0};
    case SimDut::Load:
    case SimDut::Isolation:
        return {0.0, 0.0};
    case SimDut::Thru:
        return {0.0, 1.0};
    // Besides the antenna itself, `Imported` and the port-2 standards end up here.
    default:
        return antenna(hz);
    }
}

/// Passes 1.75 to 2.65 GHz, with edges of 60 MHz. Its two directions differ a little.
SweepPoint bandPass(double hz)
{
    // A smooth step: 0.5 right at the edge, about 0.73 at 60 MHz inside it and 0.27 at 60 MHz
    // outside.
    const auto edge = [](double insideHz) { return 1.0 / (1.0 + std::exp(-insideHz / 60e6)); };
    const double gain = edge(hz - 1.75e9) * edge(2.65e9 - hz);
    const double phase = -angular(hz) * 1.55e-9;
    const Complex s21 = phasor(0.94 * gain + 0.006, phase);
    const Complex s11 = phasor(0.86 - 0.72 * gain, -phase / 3.0);
    return {hz, s11, s21, s21 * (0.985 - 0.04i), s11 * phasor(0.92, 0.35)};
}

// The values after `hz` are S11, S21, S12 and S22. The port-1 standards set S11 and the port-2
// standards S22, with the other port left matched.
SweepPoint twoPortDut(SimDut model, double hz)
{
    switch (model) {
    case SimDut::Open:
        return {hz, 1.0, 0.0, 0.0, 0.0};
    case SimDut::Short:
        return {hz, -1.0, 0.0, 0.0, 0.0};
    case SimDut::Load:
    case SimDut::Isolation:
    case SimDut::LoadPort2:
        return {hz, 0.0, 0.0, 0.0, 0.0};
    case SimDut::Thru:
        return {hz, 0.0, 1.0, 1.0, 0.0};
    case SimDut::OpenPort2:
        return {hz, 0.0, 0.0, 0.0, 1.0};
    case SimDut::ShortPort2:
        return {hz, 0.0, 0.0, 0.0, -1.0};
    default:
        return bandPass(hz);
    }
}

/// The six error terms of one direction.
struct SignalPath
{
    Complex directivity;
    Complex sourceMatch;
    Complex reflectionTracking;
    Complex loadMatch;
    Complex transmissionTracking;
    Complex isolation;

    /// `near` is the reflection of the driven port, `out` the transmission away from it.
    Response read(Complex near, Complex out, Complex back, Complex far) const
    {
        const Complex farLoop = 1.0 - loadMatch * far;
        // The driven port also sees what passes through the device, bounces off the load match and
        // comes back. A through connection (`out` and `back` 1, `near` and `far` 0) therefore
        // shows `loadMatch` as its input.
        const Complex input = near + loadMatch * out * back / farLoop;
        const Complex nearLoop = 1.0 - sourceMatch * input;
        return {directivity + reflectionTracking * input / nearLoop,
                isolation + transmissionTracking * out / (nearLoop * farLoop)};
    }
};

const SignalPath kForward{0.02 + 0.012i, 0.035 - 0.045i, 0.92 + 0.2i, 0.03 - 0.02i, 0.975 - 0.08i, 0.0007 + 0.0004i};
const SignalPath kReverse{0.016 - 0.01i, 0.04 - 0.03i, 0.9 + 0.24i, 0.028 - 0.018i, 0.968 - 0.1i, 0.0006 - 0.0005i};

} // namespace

SweepPoint plainSimReading(SimDut model, double hz)
{
    const auto [reflection, transmission] = plainDut(model, hz);
    const double theta = -angular(hz) * 1.2e-9;
    const Complex directivity = phasor(0.06, 0.3 * theta + 1.0);
    const Complex sourceMatch = phasor(0.08, theta / 2.0);
    // A load has no reflection, so it reads as the directivity alone, with a magnitude of 0.06.
    const Complex s11 = directivity + phasor(0.85, theta) * reflection / (1.0 - sourceMatch * reflection);
    // The second term is the leakage. It remains when the model transmits nothing.
    const Complex s21 = phasor(0.7, 1.4 * theta) * transmission + phasor(0.001, theta);
    return {hz, s11, s21, 0.0, 0.0};
}

SweepPoint twoPortSimReading(SimDut model, double hz)
{
    const SweepPoint dut = twoPortDut(model, hz);
    const Response forward = kForward.read(dut.s11, dut.s21, dut.s12, dut.s22);
    // Port 2 is driven here, so the parameters swap roles: S22 is the near reflection and S12 the
    // way out.
    const Response reverse = kReverse.read(dut.s22, dut.s12, dut.s21, dut.s11);
    return {hz, forward.reflection, forward.transmission, reverse.transmission, reverse.reflection};
}
