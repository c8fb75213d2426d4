/*
 * Turns the text lines of a coefficient block into a frequency list and up to four columns of
 * complex values. An option line ahead of the rows sets the unit and number format, and each row
 * is then checked and appended to the table. The first bad line fails the whole block, so a table
 * returned as `Ok` has rising frequencies and columns that are either full or empty. Interpolation
 * later relies on exactly that.
 */
#include "core/ecal/coefficients.h"

#include "core/base/interpolation.h"
#include "core/base/units.h"

#include <QHash>

#include <cmath>
#include <optional>

namespace ecal {

namespace {

enum class NumberFormat { RealImaginary, MagnitudeAngle, DecibelAngle };

struct Options
{
    double unitHz = 1e9;
    NumberFormat format = NumberFormat::RealImaginary;
};

/// Empty unless the text names both a unit and a format.
std::optional<Options> parseOptions(const QString& text)
{
    static const QHash<QString, double> units{{"HZ", 1.0}, {"KHZ", 1e3}, {"MHZ", 1e6}, {"GHZ", 1e9}};
    static const QHash<QString, NumberFormat> formats{
        {"RI", NumberFormat::RealImaginary}, {"MA", NumberFormat::MagnitudeAngle}, {"DB", NumberFormat::DecibelAngle}};

    std::optional<double> unitHz;
    std::optional<NumberFormat> format;
    // Tokens may come in any order and unknown ones are skipped; if a kind appears twice, the last
    // one counts. "MHz S MA R 50" gives a unit of 1e6 and magnitude with angle.
    for (const QString& token : text.toUpper().simplified().split(' ')) {
        if (units.contains(token))
            unitHz = units[token];
        else if (formats.contains(token))
            format = formats[token];
    }
    if (!unitHz || !format)
        return std::nullopt;
    return Options{*unitHz, *format};
}

/// Empty when a field is not a finite number.
QList<double> parseNumbers(QString row)
{
    QList<double> numbers;
    // Commas and runs of blanks both separate fields. An empty row splits into one empty field,
    // which is not a number, so it also gives an empty list.
    for (const QString& field : row.replace(',', ' ').simplified().split(' ')) {
        bool ok = false;
        numbers.append(field.toDouble(&ok));
        if (!ok || !std::isfinite(numbers.last()))
            return {};
    }
    return numbers;
}

std::optional<Complex> toComplex(double first, double second, NumberFormat format)
{
    if (format == NumberFormat::RealImaginary)
        return Complex(first, second);
    const double magnitude = format == NumberFormat::DecibelAngle ? fromDb(first) : first;
    const double angle = toRadians(second);
    // `std::polar` is not defined for a negative or NaN magnitude or an infinite angle. The check
    // also catches a decibel value too large for a double once converted.
    if (magnitude < 0.0 || !std::isfinite(magnitude) || !std::isfinite(angle))
        return std::nullopt;
    return std::polar(magnitude, angle);
}

/// After a failure the table holds a part of the row and must be dropped.
bool appendRow(const QString& row, const Options& options, Coefficients& table)
{
    const QList<double> numbers = parseNumbers(row);
    const auto width = static_cast<size_t>(numbers.size() / 2);
    // A valid row has an odd count: the frequency plus two numbers for each column. Three numbers
    // give width 1 and nine give width 4; eleven would need a fifth column and fail. The empty
    // list of an unreadable row has an even count and fails here too.
    if (numbers.size() % 2 == 0 || width < 1 || width > table.columns.size())
        return false;

    const double hz = numbers[0] * options.unitHz;
    // Frequencies must rise strictly, so a repeated one is refused as well; interpolation needs a
    // non-zero distance between neighbouring rows.
    if (!std::isfinite(hz) || hz < 0.0 || (!table.frequencyHz.isEmpty() && hz <= table.frequencyHz.last()))
        return false;

    for (size_t k = 0; k < table.columns.size(); ++k) {
        // Every row is as wide as the first: the columns that it fills are full, and the others are empty.
        if (table.columns[k].size() != (k < width ? table.frequencyHz.size() : 0))
            return false;
        if (k >= width)
            continue;
        const std::optional<Complex> value = toComplex(numbers[2 * k + 1], numbers[2 * k + 2], options.format);
        if (!value)
            return false;
        table.columns[k].append(*value);
    }
    // Appended last, because the loop above compares each column with the number of rows before
    // this one.
    table.frequencyHz.append(hz);
    return true;
}

} // namespace

Complex Coefficients::interpolate(const QList<Complex>& column, double hz) const
{
    // A used column has one value for each frequency; a shorter one is an unused column and reads
    // as 0.
    return column.size() == frequencyHz.size() ? interpolateTerm(frequencyHz, column, hz, 0.0) : 0.0;
}

Block parseCoefficients(const QStringList& lines, const QString& label)
{
    Block block;
    Options options;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Without a '!' the index is -1, for which `left` returns the whole line.
        const QString line = lines[i].left(lines[i].indexOf('!')).trimmed();
        if (line.isEmpty() || line.startsWith("START") || line.startsWith("OPTION"))
            continue;
        if (line == "END")
            break;

        // Option lines count only before the first row. A later one goes to `appendRow`, where '#'
        // is not a number, so a change of unit in mid-table fails the block instead of scaling
        // some rows differently.
        if (line.startsWith('#') && block.coefficients.frequencyHz.isEmpty()) {
            const std::optional<Options> parsed = parseOptions(line.mid(1));
            if (!parsed)
                return Block::failure(BlockStatus::Broken, QString("Unsupported SabrelCAL option line: %1").arg(line));
            options = *parsed;
        } else if (!appendRow(line, options, block.coefficients)) {
            // The number counts the lines passed in, skipped comments and option lines included,
            // not the rows of the table.
            return Block::failure(BlockStatus::Broken, invalidRowText(i + 1, label));
        }
    }
    if (block.coefficients.frequencyHz.isEmpty())
        return Block::failure(BlockStatus::Empty, QString("No coefficient data returned for %1.").arg(label));
    return block;
}

QString invalidRowText(qsizetype line, const QString& label)
{
    return QString("Invalid SabrelCAL coefficient row %1 for %2.").arg(line).arg(label);
}

} // namespace ecal
