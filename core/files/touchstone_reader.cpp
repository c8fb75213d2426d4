#include "core/base/error_text.h"
#include "core/base/units.h"
#include "core/files/touchstone.h"

#include <QRegularExpression>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

namespace {

/// The frequency and four pairs.
constexpr qsizetype kTwoPortFields = 9;
/// A line of noise parameters: the frequency, the minimum noise figure, the optimum source reflection as magnitude and
/// angle, and the effective noise resistance.
constexpr qsizetype kNoiseFields = 5;
/// One more than any layout has, enough to tell that a line has too many.
constexpr qsizetype kMaxFields = kTwoPortFields + 1;

/// The fields of a data line. One that is not a number has no value.
using Fields = QVarLengthArray<std::optional<double>, kMaxFields>;

/// What a frequency line of a one- or two-port file holds: S11; S11 and S21; or all four.
constexpr std::array<qsizetype, 3> kLayouts{3, 5, kTwoPortFields};

const char kPortsError[] = "Only one- and two-port Touchstone files are supported.";

constexpr std::array<std::pair<QStringView, double>, 4> kFrequencyUnits{
    {{u"HZ", 1.0}, {u"KHZ", 1e3}, {u"MHZ", 1e6}, {u"GHZ", 1e9}}};

constexpr std::array<std::pair<QStringView, TouchstoneFormat>, 3> kFormats{
    {{u"RI", TouchstoneFormat::RI}, {u"MA", TouchstoneFormat::MA}, {u"DB", TouchstoneFormat::DB}}};

constexpr std::array<QStringView, 4> kOtherParameters{u"Y", u"Z", u"G", u"H"};

bool isSeparator(char c)
{
    return c == ' ' || c == ',' || (c >= '\t' && c <= '\r');
}

std::optional<double> toNumber(const char* begin, const char* end)
{
    if (end - begin > 1 && begin[0] == '+' && begin[1] != '-')
        ++begin;
    double number = 0.0;
    const auto [stop, status] = std::from_chars(begin, end, number);
    return status == std::errc() && stop == end ? std::optional(number) : std::nullopt;
}

Fields splitFields(const QByteArray& line)
{
    Fields fields;
    const char* begin = std::find_if_not(line.begin(), line.end(), isSeparator);
    while (begin != line.end() && fields.size() < kMaxFields) {
        const char* end = std::find_if(begin, line.end(), [](char c) { return isSeparator(c); });
        fields.append(toNumber(begin, end));
        begin = std::find_if_not(end, line.end(), isSeparator);
    }
    return fields;
}

/// Collects the points of one file.
class Reader
{
public:
    explicit Reader(QString* error)
        : error_(error)
    {
    }

    bool read(QStringView text)
    {
        for (QStringView line : text.tokenize(u'\n')) {
            if (const qsizetype comment = line.indexOf(u'!'); comment >= 0)
                line.truncate(comment);
            line = line.trimmed();
            // Later versions open with "[Version]" and hold other keywords in brackets, one of which may order the
            // two-port data differently; version 1 has none.
            if (line.startsWith(u'['))
                return fail(error_, "Only version 1 Touchstone files are supported.");
            const bool ok =
                line.startsWith(u'#') ? readOptions(line.sliced(1)) : readData(splitFields(line.toLatin1()));
            if (!ok)
                return false;
            if (inNoiseBlock_)
                break;
        }
        if (points_.isEmpty())
            return fail(error_, "No data lines found.");
        // One frequency throughout is a zero-span measurement.
        if (hasDuplicates_ && points_.first().freq != points_.last().freq)
            return fail(error_, "Touchstone sweep contains duplicate frequency points.");
        return true;
    }

    const Sweep& points() const { return points_; }
    bool twoPort() const { return twoPort_; }

private:
    bool readOptions(QStringView line)
    {
        for (const QString& word : line.toString().toUpper().simplified().split(u' ')) {
            if (std::ranges::count(kOtherParameters, QStringView(word)) > 0)
                return fail(error_, "Only S-parameter Touchstone files are supported.");
            for (const auto& [name, hz] : kFrequencyUnits) {
                if (word == name)
                    unitHz_ = hz;
            }
            for (const auto& [name, format] : kFormats) {
                if (word == name)
                    format_ = format;
            }
        }
        return true;
    }

    bool readData(const Fields& fields)
    {
        const std::optional<double> freq = fields.size() >= 3 ? fields[0] : std::nullopt;
        if (!freq)
            return true;
        SweepPoint point;
        point.freq = *freq * unitHz_;
        const double previousHz = points_.isEmpty() ? 0.0 : points_.last().freq;
        // A two-port file may end with its noise parameters, which start again at or below the last frequency.
        if (!points_.isEmpty() && allTwoPortLines_ && isNoiseLine(fields) && point.freq >= 0.0 &&
            point.freq <= previousHz) {
            inNoiseBlock_ = true;
            return true;
        }
        // Files of more ports spread each frequency over several lines, or put more numbers on one.
        if (std::ranges::count(kLayouts, fields.size()) == 0)
            return fail(error_, kPortsError);
        allTwoPortLines_ = allTwoPortLines_ && fields.size() == kTwoPortFields;
        if (!std::isfinite(point.freq) || point.freq < previousHz)
            return fail(error_, "Touchstone frequencies must be finite, nonnegative, and ordered.");
        if (!points_.isEmpty() && point.freq == previousHz)
            hasDuplicates_ = true;

        point.s11 = toComplex(fields[1].value_or(0.0), fields[2].value_or(0.0));
        if (fields.size() >= 5)
            point.s21 = toComplex(fields[3].value_or(0.0), fields[4].value_or(0.0));
        const std::optional<Complex> s12 = soundPair(fields, 5);
        const std::optional<Complex> s22 = soundPair(fields, 7);
        if (s12 && s22) {
            point.s12 = *s12;
            point.s22 = *s22;
        } else {
            twoPort_ = false;
        }
        points_.append(point);
        return true;
    }

    Complex toComplex(double first, double second) const
    {
        if (format_ == TouchstoneFormat::RI)
            return {first, second};
        return (format_ == TouchstoneFormat::DB ? fromDb(first) : first) * std::polar(1.0, toRadians(second));
    }

    static bool isNoiseLine(const Fields& fields)
    {
        return fields.size() == kNoiseFields &&
               std::ranges::all_of(fields, [](const auto& field) { return field.has_value(); });
    }

    /// The pair that starts at field `index`, unless it is missing or anything about it is wrong.
    std::optional<Complex> soundPair(const Fields& fields, qsizetype index) const
    {
        const double first = fields.value(index).value_or(kNaN);
        const double second = fields.value(index + 1).value_or(kNaN);
        if (!isFinite({first, second}) || (format_ == TouchstoneFormat::MA && first < 0.0))
            return std::nullopt;
        const Complex value = toComplex(first, second);
        return isFinite(value) ? std::optional(value) : std::nullopt;
    }

    QString* error_;
    double unitHz_ = 1.0;
    TouchstoneFormat format_ = TouchstoneFormat::RI;
    Sweep points_;
    bool hasDuplicates_ = false;
    bool twoPort_ = true;
    bool allTwoPortLines_ = true;
    bool inNoiseBlock_ = false;
};

/// Whether the name ends in ".s" and a count of ports above two, followed by "p", as in "amplifier.s3p".
bool namesMorePorts(const QString& fileName)
{
    static const QRegularExpression pattern(R"(\.s0*([1-9][0-9]*)p$)", QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(fileName);
    return match.hasMatch() && (match.capturedLength(1) > 1 || match.capturedView(1) > u"2");
}

} // namespace

bool readTouchstone(const QString& text, Sweep* points, QString* error, bool* twoPort, const QString& fileName)
{
    Reader reader(error);
    const bool ok = namesMorePorts(fileName) ? fail(error, kPortsError) : reader.read(text);
    *points = ok ? reader.points() : Sweep();
    if (twoPort)
        *twoPort = ok && reader.twoPort();
    return ok;
}
