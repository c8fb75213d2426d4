#pragma once

// Reads the blocks of a coefficient set out of a module.

#include "core/ecal/coefficients.h"
#include "core/ecal/module.h"

namespace ecal {

/// A standard's name inside a set: "P1_OPEN", or "P12_THROUGH" for the THROUGH from port 1 to `partner` 2.
QString standardName(Standard standard, int port, int partner = 0);

/// Transfers and parses one block, a second time if the first came empty or broken. The error of a failure names the
/// block: "SabrelCAL coefficients for P1_OPEN: …".
Block readCoefficients(Module& module, const QString& setName, const QString& blockName);

/// The four columns of the THROUGH as seen from `portA`, in whichever direction the set stores it. The status is
/// `Empty` only when the set really has none; a block that could not be read is `Broken` or `Endless`.
Block readThroughCoefficients(Module& module, const QString& setName, int portA, int portB);

} // namespace ecal
