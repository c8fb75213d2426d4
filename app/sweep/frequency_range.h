#pragma once

// The arithmetic behind the stimulus controls. All frequencies are in MHz, as the user types them.

/// One hertz: the resolution of every stimulus frequency.
inline constexpr double kOneHzInMHz = 1e-6;

struct FrequencyRange
{
    double start = 0.0;
    double stop = 0.0;

    double center() const { return (start + stop) / 2; }
    double span() const { return stop - start; }
    /// Whether both ends are the same frequency.
    bool collapsed() const { return span() < kOneHzInMHz / 2; }

    bool operator==(const FrequencyRange&) const = default;
};

/// The whole hertz inside `bounds` that is nearest to `mhz`. NaN gives the lower bound.
double fitFrequency(double mhz, FrequencyRange bounds);

/// Both ends fitted, and in order.
FrequencyRange fitRange(FrequencyRange range, FrequencyRange bounds);

/// The least range that holds both.
FrequencyRange unitedRange(FrequencyRange a, FrequencyRange b);

/// A range about `center` whose span gives way to the bounds.
FrequencyRange rangeKeepingCenter(double center, double span, FrequencyRange bounds);

/// A range of `span` whose centre gives way to the bounds.
FrequencyRange rangeKeepingSpan(double center, double span, FrequencyRange bounds);

/// The span multiplied by `factor`, about the same centre.
FrequencyRange zoomedRange(FrequencyRange range, double factor);

/// The range moved up by `spans` times its span.
FrequencyRange shiftedRange(FrequencyRange range, double spans);
