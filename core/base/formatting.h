#pragma once

// Numbers as the interface shows them, and back. The decimal point is "." in every locale.

#include <QString>

/// The value with an SI prefix and `digits` significant digits: "1.234 kΩ". Non-finite values give "∞", "−∞" or "—".
QString formatEngineering(double value, const QString& unit, int digits);

/// "1.500000 GHz", "2.500 kHz", "50 Hz": at most 6 decimals for GHz and MHz, 3 for kHz and none for Hz.
QString formatFrequency(double hz, int decimals = 6);

/// "1.5G", "433.92M", "1.23k", "50": no unit and no trailing zeros.
QString formatFrequencyCompact(double hz);

/// Hz from "2.4G", "100 kHz" or "1e6". Case is ignored, so "m" is mega. A refused text gives 0.
double parseFrequency(const QString& text, bool* ok = nullptr);

/// A value from a text with a case-sensitive SI suffix: "4.7n", "-10k". A refused text gives 0.
double parseSiValue(const QString& text, bool* ok = nullptr);
