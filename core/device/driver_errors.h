#pragma once

// The error texts that several drivers share.

inline constexpr auto kNotConnectedText = "Not connected";
inline constexpr auto kNotOpenText = "Device is not open.";
inline constexpr auto kSweepCancelledText = "Sweep cancelled.";
inline constexpr auto kNoDataText = "no data from the device (cable unplugged?)";
