#pragma once

// The figures of a cable, an antenna, a resonator, a crystal or a filter, read from a sweep of rising frequency.
// A sweep that does not show them gives a result that is not `valid`.

#include "core/base/sweep_point.h"

struct CableResult
{
    bool valid = false;
    double electricalLength = 0.0; ///< m
    double physicalLength = 0.0;   ///< m
    double delay = 0.0;            ///< s, one way
    double lossDb = 0.0;           ///< one way, at the middle point
    double lossPer100m = 0.0;      ///< dB
};

struct MatchResult
{
    bool valid = false;    ///< some point lies below the limit
    int bestIndex = 0;     ///< filled also when no point does
    double bestVswr = 0.0; ///< likewise; 1e9 stands for a full reflection
    double bandLow = 0.0;  ///< Hz
    double bandHigh = 0.0;
    double bandwidth = 0.0;
    double bandwidthPercent = 0.0; ///< of the best point's frequency
};

struct LcResonanceResult
{
    bool valid = false;
    double f0 = 0.0;        ///< Hz
    double r = 0.0;         ///< Ω
    double l = 0.0;         ///< H
    double c = 0.0;         ///< F
    double q = 0.0;         ///< unloaded
    double bandwidth = 0.0; ///< Hz
};

struct CrystalResult
{
    bool valid = false;
    double fs = 0.0; ///< series resonance, Hz
    double fp = 0.0; ///< parallel resonance, Hz; NaN when it is not inside the sweep
    double rm = 0.0; ///< Ω
    double lm = 0.0; ///< H
    double cm = 0.0; ///< F
    double cp = 0.0; ///< F; NaN without `fp`
    double q = 0.0;  ///< unloaded
};

enum class FilterType { Bandpass = 0, Bandstop = 1, Lowpass = 2, Highpass = 3 };

/// Frequencies are in Hz. A figure that needs an edge on both sides of the peak is 0 when one is missing.
struct FilterResult
{
    bool valid = false;
    FilterType type = FilterType::Bandpass;
    double peakFreq = 0.0;
    double peakDb = 0.0;
    double insertionLoss = 0.0; ///< dB
    double centre = 0.0;        ///< the geometric mean of the −3 dB edges
    double low3 = 0.0;
    double high3 = 0.0;
    double bw3 = 0.0;
    double bw6 = 0.0;
    double bw60 = 0.0;
    double q = 0.0;
    double shapeFactor = 0.0; ///< `bw60` / `bw6`
};

/// From S11 of an open or shorted cable, by the median group delay.
CableResult analyzeCable(const Sweep& sweep, double velocityFactor);

/// The best match of S11 and the band around it that stays below `vswrLimit`.
MatchResult analyzeMatch(const Sweep& sweep, double vswrLimit);

/// From S21 of a series LC that lies between the ports (a peak), or from the line to ground (`shunt`, a notch).
LcResonanceResult analyzeLcResonance(const Sweep& sweep, bool shunt, double z0 = kReferenceOhms);

/// From S21 of a crystal between the ports.
CrystalResult analyzeCrystal(const Sweep& sweep, double z0 = kReferenceOhms);

/// From S21. A band-stop has both ends of the sweep within 3 dB of the peak, and a point more than 10 dB below it.
FilterResult analyzeFilter(const Sweep& sweep);
