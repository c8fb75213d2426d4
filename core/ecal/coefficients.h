#pragma once

// The blocks of text in which a SabrelCAL module describes what its standards really do.

#include "core/base/sweep_point.h"

#include <QStringList>

#include <array>

namespace ecal {

/// One standard's response over frequency.
struct Coefficients
{
    QList<double> frequencyHz; ///< strictly rising
    /// A reflection in the first column, or a THROUGH's S11, S21, S12 and S22. Unused columns are empty.
    std::array<QList<Complex>, 4> columns;

    /// The column's value at `hz`: linear between rows, held beyond the ends, and 0 for an unused column.
    Complex interpolate(const QList<Complex>& column, double hz) const;
};

enum class BlockStatus {
    Ok,
    Refused, ///< the module has no such block
    Empty,   ///< it ended without a row
    Broken,  ///< it is malformed, or stopped half-way
    Endless, ///< it outgrew all reason without ending
};

/// A block's coefficients, or why there are none.
struct Block
{
    BlockStatus status = BlockStatus::Ok;
    QString error;
    Coefficients coefficients;

    static Block failure(BlockStatus status, const QString& error) { return {status, error, {}}; }
};

/// Parses rows of a frequency and up to four complex values, in the unit and format of a leading "#" option line (GHz
/// and RI without one). `label` names the block in messages.
Block parseCoefficients(const QStringList& lines, const QString& label);

/// The message for a bad line of a block, counted from 1.
QString invalidRowText(qsizetype line, const QString& label);

} // namespace ecal
