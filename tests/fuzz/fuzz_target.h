#pragma once

#include "core/base/sweep_point.h"

#include <QByteArrayList>

#include <vector>

/// One parser of outside bytes, with what it promises about its results.
struct FuzzTarget
{
    const char* name;
    /// Parses `input`, uses the result as the program would, and aborts on a broken promise. True when the parser
    /// accepted the input. Where a checksum would stop nearly every mutation, a copy with a right one is parsed too.
    bool (*run)(const QByteArray& input);
    /// Small valid inputs, from the program's writers and the emulators.
    QByteArrayList (*seeds)();
    bool json = false; ///< worth mutating as a tree as well as byte by byte
};

std::vector<FuzzTarget> fileTargets();
std::vector<FuzzTarget> firmwareTargets();
std::vector<FuzzTarget> deviceTargets();

/// All of the above.
std::vector<FuzzTarget> fuzzTargets();

/// Aborts, naming the promise, unless it `holds`.
void require(bool holds, const char* promise);

bool isFinite(const SweepPoint& point);

/// Puts a sweep from outside through the trace formats, the read-outs and the analyses.
void analyse(const Sweep& sweep);
