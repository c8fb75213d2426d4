#pragma once

// The full two-port calibration: short, open, load on both ports and a thru give the twelve error terms.

#include "core/base/sweep_point.h"

#include <QList>
#include <QStringList>

#include <optional>

/// The six terms of one direction, one value per frequency.
struct ErrorTerms
{
    QList<Complex> directivity;          ///< forward e00, reverse e33'
    QList<Complex> sourceMatch;          ///< forward e11, reverse e22'
    QList<Complex> reflectionTracking;   ///< forward e10e01, reverse e23'e32'
    QList<Complex> loadMatch;            ///< forward e22, reverse e11'
    QList<Complex> transmissionTracking; ///< forward e10e32, reverse e23'e01'
    QList<Complex> isolation;            ///< forward e30, reverse e03'

    bool operator==(const ErrorTerms&) const = default;
};

struct TwelveTermCalibration
{
    ErrorTerms forward;  ///< port 1 drives
    ErrorTerms reverse;  ///< port 2 drives
    QList<double> freqs; ///< Hz

    bool operator==(const TwelveTermCalibration&) const = default;
};

/// The measured standards and what they really do, all on the frequencies of `openP1`.
struct SoltInput
{
    Sweep openP1, shortP1, loadP1; ///< S11 is solved
    Sweep openP2, shortP2, loadP2; ///< S22 is solved
    Sweep thru;
    Sweep isolation;           ///< both ports terminated
    bool hasIsolation = false; ///< otherwise the isolation terms are zero

    QList<Complex> actualOpenP1, actualShortP1, actualLoadP1;
    QList<Complex> actualOpenP2, actualShortP2, actualLoadP2;
    bool separateP2 = false; ///< otherwise the actual values of port 1 serve both ports

    Sweep thruTrue;
    bool hasThruTrue = false; ///< otherwise the thru is ideal
};

enum class SoltErrorCode { Ok, BadLengths, NotMeasured, Degenerate, NotFinite, ThruGrid, Implausible, NoTransmission };

/// Why a solve failed.
struct SoltError
{
    SoltErrorCode code = SoltErrorCode::Ok;
    const char* standard = nullptr; ///< for `NotMeasured`: the name of the field of `SoltInput`, a string literal
    qint64 point = -1;              ///< the index of the failing point, if there is one
};

/// An English template with "{0}" and its arguments, for the interface to translate.
struct SoltErrorText
{
    QString text;
    QStringList args;
};

/// Empty on failure. `error` is written on every return.
std::optional<TwelveTermCalibration> solveTwoPortSolt(const SoltInput& input, SoltError* error = nullptr);

SoltErrorText soltErrorMessage(const SoltError& error);
