#pragma once

// Touchstone version 1 text (.s1p and .s2p). The caller reads or writes the file, as UTF-8.

#include "core/base/sweep_point.h"

#include <QStringList>

/// Real and imaginary part, magnitude and angle, or dB and angle. An unknown value is written as `RI`.
enum class TouchstoneFormat { RI = 0, MA = 1, DB = 2 };

/// The program's name and the time, one "!" line per comment, and the option line.
QString touchstoneHeader(TouchstoneFormat format, const QStringList& comments, double z0 = kReferenceOhms);

/// Appends the two numbers of `value`, each after a blank.
void appendTouchstonePair(QString& out, TouchstoneFormat format, Complex value);

/// A number that is not finite is written as "inf" or "nan", which no reader takes for a measurement: the index of the
/// first point with one goes to `nonFinitePoint`, or -1 when there is none, so that the caller can refuse the text.
QString writeS1p(const Sweep& points, TouchstoneFormat format, const QStringList& comments, double z0 = kReferenceOhms,
                 qsizetype* nonFinitePoint = nullptr);

/// Without `twoPort`, S12 repeats S21 and S22 is 0. `nonFinitePoint` as for `writeS1p`.
QString writeS2p(const Sweep& points, TouchstoneFormat format, const QStringList& comments, bool twoPort,
                 double z0 = kReferenceOhms, qsizetype* nonFinitePoint = nullptr);

/// Reads S-parameters, skipping lines that it cannot use, and stops at the noise parameters of a two-port file. Until
/// an option line says otherwise the numbers are Hz and `RI`; the reference impedance is not read. `twoPort` tells
/// whether every line had a sound S12 and S22. Files of a later version and of more than two ports are refused, also by
/// a `fileName` such as "x.s3p" when the name is known. On failure `points` is empty and `error` holds the reason in
/// English.
bool readTouchstone(const QString& text, Sweep* points, QString* error = nullptr, bool* twoPort = nullptr,
                    const QString& fileName = {});
