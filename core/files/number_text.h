#pragma once

// Numbers for data files: the C locale, and fast enough for half a million of them.

#include <QString>

/// Appends `value` as printf's "%.*g" would.
void appendGeneral(QString& out, double value, int significantDigits);

/// Appends `value` as printf's "%.*e" would.
void appendScientific(QString& out, double value, int decimals);

/// Appends a frequency with every digit that reading it back exactly needs.
void appendFrequency(QString& out, double hz);
