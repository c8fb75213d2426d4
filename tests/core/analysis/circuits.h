#pragma once

// Textbook circuits in a 50 Ω system, from which the tests take their sweeps.

#include "core/base/units.h"

inline Complex inductor(double henries, double freq)
{
    return {0.0, kTwoPi * freq * henries};
}

inline Complex capacitor(double farads, double freq)
{
    return {0.0, -1.0 / (kTwoPi * freq * farads)};
}

inline Complex parallel(Complex a, Complex b)
{
    return a * b / (a + b);
}

inline Complex reflectionOf(Complex z)
{
    return (z - 50.0) / (z + 50.0);
}

/// S21 of an impedance in series between the ports.
inline Complex throughSeries(Complex z)
{
    return 100.0 / (100.0 + z);
}

/// S21 of an impedance from the line to ground.
inline Complex throughShunt(Complex z)
{
    return z / (z + 25.0);
}

inline Complex delayed(double seconds, double freq)
{
    return std::polar(1.0, -kTwoPi * freq * seconds);
}

/// An evenly spaced sweep whose S11 and S21 are both `response(frequency)`.
template <typename Response>
Sweep sweepOf(double start, double stop, int points, Response response)
{
    Sweep sweep;
    for (int i = 0; i < points; ++i) {
        const double freq = std::lerp(start, stop, double(i) / (points - 1));
        sweep.append({freq, response(freq), response(freq), {}, {}});
    }
    return sweep;
}
