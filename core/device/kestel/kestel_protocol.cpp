/*
 * Turns the text of KestelVNA console replies into values, and settings into command arguments. A
 * raw reply is first cut into clean lines by `kestelReplyLines`, and the parsers work on those
 * lines. Text they cannot read becomes 0 or a shorter list, not an error, so callers must check
 * for these. The version decides the sweep command, the bandwidth report gives the base rate that
 * selects a bandwidth table, and `toSweep` joins the parsed columns into points.
 */
#include "core/device/kestel/kestel_protocol.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr qint64 kFirstScanVersion = 2000;     // 0.2.0
constexpr qint64 kFirstScanMaskVersion = 7001; // 0.7.1

struct BandwidthRow
{
    int baseHz;
    QList<int> divisors;
};

/// A base rate midway between two rows takes the one that comes first here.
const QList<BandwidthRow>& bandwidthRows()
{
    static const QList<BandwidthRow> rows{
        {1000, {1, 3, 10, 33, 100}},    {16000, {1, 2, 8, 24, 80, 256}}, {8000, {1, 2, 8, 24, 80, 256}},
        {4000, {1, 2, 4, 12, 40, 132}}, {2000, {1, 2, 6, 20, 66, 200}},
    };
    return rows;
}

std::optional<double> finiteNumber(QStringView text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

/// The white-space-separated field number `index` of `line`, as a number.
std::optional<double> numberAt(QStringView line, int index)
{
    const auto isSpace = [](QChar character) { return character.isSpace(); };
    auto begin = line.begin();
    auto end = line.begin();
    // Each round skips white space and then one field. Past the last field the view is empty,
    // which is not a number, so a short line gives nothing.
    for (int field = 0; field <= index; ++field) {
        begin = std::find_if_not(end, line.end(), isSpace);
        end = std::find_if(begin, line.end(), isSpace);
    }
    return finiteNumber(QStringView(begin, end));
}

} // namespace

QString sweepMethodName(SweepMethod method)
{
    switch (method) {
    case SweepMethod::Scan:
        return "scan";
    case SweepMethod::ScanMask:
        return "scan mask";
    case SweepMethod::Sweep:
        break;
    }
    return "sweep";
}

QStringList kestelReplyLines(const QByteArray& reply, const QString& command)
{
    QStringList lines;
    for (const QByteArray& piece : reply.split('\n')) {
        const QString line = QString::fromUtf8(QByteArrayView(piece)).trimmed();
        // Trimming also removes the carriage return, without which the echo would not equal
        // `command`.
        if (!line.isEmpty() && line != command)
            lines.append(line);
    }
    return lines;
}

bool isLargeKestel(const QStringList& infoLines)
{
    const QRegularExpression pattern(R"(KestelVNA-?R\s*9)", QRegularExpression::CaseInsensitiveOption);
    return infoLines.join('\n').contains(pattern);
}

SweepMethod KestelVersion::sweepMethod() const
{
    // Three decimal digits per part make versions comparable as one number: 0.7.1 becomes 7001 and
    // 1.0.0 becomes 1000000. The 64-bit type keeps a huge major number from overflowing.
    const qint64 version = qint64{major} * 1'000'000 + qint64{minor} * 1000 + patch;
    if (version >= kFirstScanMaskVersion)
        return SweepMethod::ScanMask;
    return version >= kFirstScanVersion ? SweepMethod::Scan : SweepMethod::Sweep;
}

KestelVersion parseKestelVersion(const QStringList& lines)
{
    // The look-behind keeps the search linear in a long run of digits.
    const auto match = QRegularExpression(R"((?<!\d)(\d+)\.(\d+)(?:\.(\d+))?)").match(lines.value(0));
    // A group that did not match is empty and converts to 0, so "1.2" reads as 1.2.0.
    return {match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()};
}

KestelBandwidthReport parseKestelBandwidth(const QStringList& lines)
{
    const QRegularExpression pattern(R"(bandwidth\s+(\d+)\s*\(\s*(\d+)\s*Hz)",
                                     QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(lines.join(' '));
    bool settingFits = false;
    const qint64 setting = match.captured(1).toInt(&settingFits);
    const int currentHz = match.captured(2).toInt();
    // The setting is the divisor less one: "bandwidth 3 (1000Hz)" means 1000 * (3 + 1) = 4000 Hz.
    // A setting too large for an int converts to 0 and would pass for divisor 1, hence
    // `settingFits`.
    const qint64 baseHz = currentHz * (setting + 1);
    return {currentHz, settingFits && baseHz <= std::numeric_limits<int>::max() ? static_cast<int>(baseHz) : 0};
}

QList<KestelIfBandwidth> kestelIfBandwidthTable(int baseHz)
{
    if (baseHz <= 0)
        return {};
    const auto distance = [baseHz](const BandwidthRow& row) { return std::abs(row.baseHz - baseHz); };
    const BandwidthRow& row = *std::ranges::min_element(bandwidthRows(), {}, distance);

    QList<KestelIfBandwidth> table;
    // The division drops the fraction: 4000 Hz with divisor 12 is listed as 333 Hz with setting
    // 11.
    for (const int divisor : row.divisors)
        table.append({row.baseHz / divisor, divisor - 1});
    return table;
}

QList<std::pair<QString, int>> kestelClockFields(const QDateTime& dateTime)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    return {{"y", date.year() % 100}, {"m", date.month()},    {"d", date.day()},
            {"h", time.hour()},       {"min", time.minute()}, {"sec", time.second()}};
}

double parseKestelBattery(const QStringList& lines)
{
    const auto match = QRegularExpression(R"(([\d.]+)\s*(mV|V)?)").match(lines.join(' '));
    const double value = finiteNumber(match.captured(1)).value_or(0.0);
    const QString unit = match.captured(2);
    // A bare number above 100 is taken as millivolts: "4151" gives 4.151 V, while "4.15" stays as
    // it is.
    const bool millivolts = unit == "mV" || (unit.isEmpty() && value > 100.0);
    return millivolts ? value / 1000.0 : value;
}

Sweep KestelSweepData::toSweep(qint64 startHz, qint64 stopHz, int asked) const
{
    // Which line is the surplus one cannot be told, so a column that is too long spoils the sweep as a short one does.
    const qsizetype count =
        s11.size() == s21.size() ? s11.size() : std::min({s11.size(), s21.size(), qsizetype{asked} - 1});
    // At least 1, so that a sweep of one point does not divide by zero.
    const qint64 intervals = std::max<qint64>(1, count - 1);

    Sweep points;
    points.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        // Multiplying before dividing keeps rounding errors from adding up: 0 to 100 Hz over 4
        // points gives 0, 33, 66 and 100.
        const qint64 evenHz = startHz + i * (stopHz - startHz) / intervals;
        points.append({freqs.value(i, static_cast<double>(evenHz)), s11[i], s21[i], {}, {}});
    }
    return points;
}

QList<double> parseKestelFrequencies(const QStringList& lines)
{
    QList<double> freqs;
    for (const QString& line : lines) {
        const std::optional<double> hz = numberAt(line, 0);
        if (!hz)
            break;
        freqs.append(*hz);
    }
    return freqs;
}

QList<Complex> parseKestelPairs(const QStringList& lines, int firstField)
{
    QList<Complex> values;
    for (const QString& line : lines) {
        const std::optional<double> real = numberAt(line, firstField);
        const std::optional<double> imag = numberAt(line, firstField + 1);
        if (!real || !imag)
            break;
        values.append(Complex(*real, *imag));
    }
    return values;
}
