/*
 * Tests the Touchstone writers and reader, partly against each other and partly against fixed
 * text. A sweep goes through writeS1p or writeS2p to text and back through readTouchstone, in each
 * of the three number formats, while other tests feed the reader hand-written, foreign or damaged
 * text. The reader answers with its return value, the sweep, an error message and a two-port flag,
 * and the tests expect these to agree: a refused text leaves no points and gives a reason.
 */
#include "core/files/touchstone.h"
#include "tests/support/comma_locale.h"
#include "tests/support/complex_matchers.h"
#include "tests/support/printers.h"

#include <QRandomGenerator>

#include <numbers>

#include <gmock/gmock.h>

namespace {

using namespace testing;
using enum TouchstoneFormat;

// S21 of the second point is exactly 0, which has no finite value in dB. The writer puts -300 dB
// for a zero, which reads back as 1e-15 and so stays within the round-trip tolerance.
const Sweep kTwoPortSweep{
    {50e3, {0.3, -0.4}, {-1.5, 2}, {1e-5, 3e-5}, {-0.1, -0.2}},
    {1e9 / 3, -1, 0, {0, 1}, {0.123456789, 0.987654321}},
    {6e9, {0, -0.5}, {0.7, 0.1}, {0.6, 0.2}, 0.25},
};

// The writers begin with a line that holds the time of writing, so only the text from the second
// line on can be compared exactly.
QString withoutFirstLine(const QString& text)
{
    return text.section('\n', 1);
}

TEST(Touchstone, EveryFormatRoundTripsUnderACommaLocale)
{
    const CommaLocale locale;
    Sweep onePort;
    // A one-port file carries S11 alone, so the sweep expected back has zeros in the other three
    // parameters.
    for (const SweepPoint& point : kTwoPortSweep)
        onePort.append({point.freq, point.s11, {}, {}, {}});

    for (const TouchstoneFormat format : {RI, MA, DB}) {
        Sweep read;
        bool twoPort = false;
        // The note holds a line break followed by what looks like data. If the break reached the
        // file unchanged, "4 5 6" would be read as a point at 4 Hz.
        ASSERT_TRUE(readTouchstone(writeS2p(kTwoPortSweep, format, {"1 2 3\n4 5 6"}, true), &read, nullptr, &twoPort));
        // The values are written with ten significant digits, so they cannot come back exactly. An
        // angle near 180 degrees, for example, may be off by 5e-8 degrees, about 9e-10 radians.
        EXPECT_LT(largestError(read, kTwoPortSweep), 5e-9);
        EXPECT_TRUE(twoPort);

        ASSERT_TRUE(readTouchstone(writeS1p(kTwoPortSweep, format, {}), &read, nullptr, &twoPort));
        EXPECT_LT(largestError(read, onePort), 5e-9);
        EXPECT_FALSE(twoPort);
    }
}

TEST(Touchstone, WritesTheExactText)
{
    const CommaLocale locale;
    const Sweep sweep{{1.5e9, -1, {0, -0.1}, 0.7, 0.8}};
    // The carriage return and the line feed each become a space, which keeps the note on one
    // comment line. The "%1" has to come through as plain text and not as a placeholder.
    const QString text = writeS1p(sweep, MA, {"line one\r\nline two", "50 % of %1"}, 75.5);
    EXPECT_THAT(text.section('\n', 0, 0).toStdString(), MatchesRegex("! Quarlyn [0-9]{4}-..-..T..:..:.."));
    EXPECT_EQ(withoutFirstLine(text), "! line one  line two\n! 50 % of %1\n# Hz S MA R 75.5\n"
                                      "1500000000 1.000000000e+00 1.800000000e+02\n");
    // 7 is no value of the enumeration, and the writer then uses RI. With no reference resistance
    // given, the option line says 50.
    EXPECT_EQ(withoutFirstLine(writeS1p(sweep, TouchstoneFormat(7), {})),
              "# Hz S RI R 50\n1500000000 -1.000000000e+00 0.000000000e+00\n");
    // Without measured S12 and S22, the 0.7 and 0.8 of the sweep are not written: S21 is repeated
    // as S12, and S22 is 0. In dB, S11 of -1 becomes 0 at 180 degrees, S21 of -0.1i becomes -20 at
    // -90 degrees, and the zero becomes -300.
    EXPECT_EQ(withoutFirstLine(writeS2p(sweep, DB, {}, false)),
              "# Hz S DB R 50\n1500000000 0.000000000e+00 1.800000000e+02 -2.000000000e+01 -9.000000000e+01"
              " -2.000000000e+01 -9.000000000e+01 -3.000000000e+02 0.000000000e+00\n");
}

/// The index of the first data line that holds "inf" or "nan", or -1.
qsizetype firstLineNotANumber(const QString& text)
{
    QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    // Only data lines may count, so that the index found equals the index of the point. It also
    // keeps a note such as "inf nan" from being taken for a bad number.
    lines.removeIf([](const QString& line) { return line.startsWith('!') || line.startsWith('#'); });
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].contains("inf") || lines[i].contains("nan"))
            return i;
    }
    return -1;
}

TEST(Touchstone, NamesTheFirstPointWhoseNumbersAreNotFinite)
{
    constexpr double kHuge = 1.5e308; // finite, but a magnitude of two of them is not
    const Complex inf(qInf(), 0);
    const Complex nan(0, qQNaN());
    // Each case is written in three ways, and the expected index depends on which parameters each
    // way puts into the file. A NaN in S21 at the second point, for example, gives -1 for the
    // one-port file and 1 for both two-port files.
    const struct
    {
        const char* what;
        Sweep sweep;
        TouchstoneFormat format;
        qsizetype s1p;
        qsizetype s2p;            ///< with measured S12 and S22
        qsizetype s2pFromOnePort; ///< S12 repeats S21, S22 is 0
    } cases[] = {
        {"finite", kTwoPortSweep, RI, -1, -1, -1},
        {"every S11 infinite", {{1e9, inf, 0, 0, 0}, {2e9, inf, 0, 0, 0}}, DB, 0, 0, 0},
        {"S21 not a number at the second point", {{1e9, 0.5, 0, 0, 0}, {2e9, 0.5, nan, 0, 0}}, RI, -1, 1, 1},
        {"S12 and S22 unwritten from a one-port device", {{1e9, 0.5, 0.1, nan, inf}}, MA, -1, 0, -1},
        {"a magnitude beyond the largest number", {{1e9, {kHuge, kHuge}, 0, 0, 0}}, MA, 0, 0, 0},
        {"the same as real and imaginary parts", {{1e9, {kHuge, kHuge}, 0, 0, 0}}, RI, -1, -1, -1},
        {"a frequency that is not a number", {{1e9, 0.5, 0, 0, 0}, {qQNaN(), 0.5, 0, 0, 0}}, RI, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qsizetype found = -2;
        const QString s1p = writeS1p(c.sweep, c.format, {"inf nan"}, 50, &found);
        EXPECT_EQ(found, c.s1p);
        // The reported index is checked against the text itself: a value that is not finite is
        // still written, and its line keeps its place.
        EXPECT_EQ(firstLineNotANumber(s1p), c.s1p);
        for (const auto& [twoPort, expected] : {std::pair{true, c.s2p}, {false, c.s2pFromOnePort}}) {
            const QString s2p = writeS2p(c.sweep, c.format, {}, twoPort, 50, &found);
            EXPECT_EQ(found, expected) << "two-port " << twoPort;
            EXPECT_EQ(firstLineNotANumber(s2p), expected) << "two-port " << twoPort;
        }
    }
}

// Without an option line, frequencies are in Hz and the pairs are real and imaginary parts. A
// later option line changes both for the lines after it, so "1 2 180" under "khz ma" is -2 at 1
// kHz while "1 .5 1E-1" under "GHz RI" is a point at 1 GHz. Lines with fewer than three fields, or
// with no number at all, are skipped. Elsewhere an unreadable field counts as 0: "100 abc 2 3 4x"
// gives S11 = 2i and S21 = 3.
TEST(Touchstone, ReadsLooseLayouts)
{
    const struct
    {
        const char* text;
        Sweep expected;
        // True only if every point has usable S12 and S22. An unreadable field, a negative
        // magnitude or a level that overflows, such as 9999 dB, in either of them sets both to 0
        // for that point and clears the flag.
        bool twoPort;
    } cases[] = {
        {"0 0.5 0", {{0, 0.5, 0, 0, 0}}, false},
        {"! Z data\r\n # MHz S DB R 75 ! Y\r\n\t100\t-20 +90 ! note\r\n", {{1e8, {0, 0.1}, 0, 0, 0}}, false},
        {"#khz ma\n1 2 180\n# GHz RI\n1 .5 1E-1", {{1e3, -2, 0, 0, 0}, {1e9, {0.5, 0.1}, 0, 0, 0}}, false},
        {"freq re im\n1 2\n100,0.1, 0.2", {{100, {0.1, 0.2}, 0, 0, 0}}, false},
        {"100 abc 2 3 4x", {{100, {0, 2}, 3, 0, 0}}, false},
        {"5 1 0\n5 2 0", {{5, 1, 0, 0, 0}, {5, 2, 0, 0, 0}}, false},
        {"1 1 0\n2 1 0 2 0 3 0 4 0", {{1, 1, 0, 0, 0}, {2, 1, 2, 3, 4}}, false},
        {"1 1 0 2 0 3 0 4 ?", {{1, 1, 2, 0, 0}}, false},
        {"# MA\n1 1 0 2 0 -3 0 4 0", {{1, 1, 2, 0, 0}}, false},
        {"# DB\n1 0 0 0 0 0 0 9999 0", {{1, 1, 1, 0, 0}}, false},
    };
    for (const auto& c : cases) {
        Sweep read;
        // Starts as the opposite of the expected value, so the reader has to set it.
        bool twoPort = !c.twoPort;
        EXPECT_TRUE(readTouchstone(c.text, &read, nullptr, &twoPort)) << c.text;
        EXPECT_LT(largestError(read, c.expected), 1e-12) << c.text;
        EXPECT_EQ(twoPort, c.twoPort) << c.text;
    }
}

// A line may hold three, five or nine numbers; the cases with four, six, seven, eight and ten are
// refused. Frequencies are checked after scaling, so 1e305 in GHz overflows and is refused as not
// finite. An option line is checked even after data, and a line that starts with a bracket, with
// or without spaces before it, is enough to refuse the text as a later version.
TEST(Touchstone, RefusesWithAReasonAndNoPoints)
{
    const char* const noData = "No data lines found.";
    const char* const order = "Touchstone frequencies must be finite, nonnegative, and ordered.";
    const char* const notS = "Only S-parameter Touchstone files are supported.";
    const char* const ports = "Only one- and two-port Touchstone files are supported.";
    const std::pair<const char*, const char*> cases[] = {
        {"", noData},
        {"! 1 2 3\n# Hz S RI\n", noData},
        {"2 0 0\n1 0 0", order},
        {"-1 0 0", order},
        {"nan 0 0", order},
        {"# GHz\n1e305 0 0", order},
        {"1 0 0\n2 0 0\n2 0 0\n3 0 0", "Touchstone sweep contains duplicate frequency points."},
        {"# MHz Z RI R 50\n1 0 0", notS},
        {"# y\n1 0 0", notS},
        {"# G\n1 0 0", notS},
        {"1 0 0\n# Hz H", notS},
        {"1 0 0\n2 0 0\n1 0.5 0 0.5 0", order},
        {"1 0 0 0 0 0 0 0 0\n-1 0.5 0 0.5 0", order},
        {"1 0 0\n! 7\n2 0 0 2 0 3 0", ports},
        {"1 1 0 2", ports},
        {"1 1 0 2 0 3", ports},
        {"1 1 0 2 0 3 0 4", ports},
        {"1 1 0 2 0 3 0 4 0 99", ports},
        {"[version] 2.1\n1 0 0", "Only version 1 Touchstone files are supported."},
        {"# Hz S RI\n[Two-Port Data Order] 12_21\n1 0 0 0 0 0 0 0 0", "Only version 1 Touchstone files are supported."},
        {"  [Number of Ports] 2\n1 0 0 0 0 0 0 0 0", "Only version 1 Touchstone files are supported."},
    };
    for (const auto& [text, expected] : cases) {
        // The outputs start out filled, so a refusal has to empty the sweep and clear the flag,
        // not merely leave them alone.
        Sweep read = kTwoPortSweep;
        QString error;
        bool twoPort = true;
        EXPECT_FALSE(readTouchstone(text, &read, &error, &twoPort)) << text;
        EXPECT_EQ(error, expected) << text;
        EXPECT_TRUE(read.isEmpty()) << text;
        EXPECT_FALSE(twoPort) << text;
    }
}

// Files as other programs write them.
TEST(Touchstone, RefusesFilesOfALaterVersionOrOfMorePorts)
{
    // An amplifier in version 2, S12 before S21: reading it as version 1 would swap gain and isolation.
    const QString version2 = "! amplifier, Touchstone 2.0\n"
                             "[Version] 2.0\n"
                             "# GHz S MA R 50\n"
                             "[Number of Ports] 2\n"
                             "[Two-Port Data Order] 12_21\n"
                             "[Number of Frequencies] 2\n"
                             "[Network Data]\n"
                             "1.0 0.30 -45.0 0.010 80.0 12.0 170.0 0.25 -60.0\n"
                             "2.0 0.35 -90.0 0.020 70.0 10.0 140.0 0.30 -95.0\n"
                             "[End]\n";
    // Three ports in version 1: each frequency takes one line per row of the matrix.
    const QString threePort = "! coupler, 3 ports\n"
                              "# GHz S MA R 50\n"
                              "1.0  0.10 -30.0  0.89 -90.0  0.28 -90.0\n"
                              "     0.89 -90.0  0.10 -30.0  0.03  10.0\n"
                              "     0.28 -90.0  0.03  10.0  0.12  45.0\n"
                              "2.0  0.12 -60.0  0.88 -100.0 0.29 -100.0\n"
                              "     0.88 -100.0 0.12 -60.0  0.04  20.0\n"
                              "     0.29 -100.0 0.04  20.0  0.13  80.0\n";
    // The same with each frequency on one line, and four ports, whose rows wrap after four pairs.
    const QString threePortOneLine = "# MHz S RI R 50\n"
                                     "100 0.1 0 0.9 0 0.3 0 0.9 0 0.1 0 0.03 0 0.3 0 0.03 0 0.1 0\n";
    // The first row has nine numbers, just like a complete two-port point. Only the eight numbers
    // of the next row show that the file has more ports.
    const QString fourPort = "# GHz S DB R 50\n"
                             "1.0 -20 10 -0.5 -90 -30 0 -40 0\n"
                             "    -0.5 -90 -20 10 -40 0 -30 0\n"
                             "    -30 0 -40 0 -20 10 -0.5 -90\n"
                             "    -40 0 -30 0 -0.5 -90 -20 10\n";
    const QString onePort = "# MHz S RI R 50\n100 0.5 0\n200 0.1 0\n";
    const QString ports = "Only one- and two-port Touchstone files are supported.";
    // Both the contents and the file name can lead to a refusal. A name ending in .s3p or higher
    // is refused in either letter case and with a leading zero, even if the lines look like
    // one-port data. Only the last extension counts, so "antenna.s3p.txt" and a bare "s3p" are
    // read. A name ending in .s2p does not save a text with too many numbers on a line.
    const struct
    {
        QString text;
        QString fileName;
        QString error;
    } cases[] = {
        {version2, "amplifier.s2p", "Only version 1 Touchstone files are supported."},
        {threePort, "coupler.txt", ports},
        {threePort, "", ports},
        {threePortOneLine, "coupler.s2p", ports},
        {fourPort, "", ports},
        {onePort, "coupler.s3p", ports},
        {onePort, "/data/BRIDGE.S4P", ports},
        {onePort, "switch.s10p", ports},
        {onePort, "switch.s03p", ports},
        {onePort, "antenna.S1P", ""},
        {onePort, "antenna.s2p", ""},
        {onePort, "antenna.s3p.txt", ""},
        {onePort, "s3p", ""},
    };
    for (const auto& c : cases) {
        Sweep read;
        QString error;
        bool twoPort = true;
        // An empty error in the table stands for a text that is read, which then gives the two
        // points of the one-port text.
        EXPECT_EQ(readTouchstone(c.text, &read, &error, &twoPort, c.fileName), c.error.isEmpty())
            << qPrintable(c.fileName);
        EXPECT_EQ(error, c.error) << qPrintable(c.fileName);
        EXPECT_EQ(read.size(), c.error.isEmpty() ? 2 : 0) << qPrintable(c.fileName);
    }
}

TEST(Touchstone, ReadsTheNetworkOfATwoPortFileWithNoiseParameters)
{
    // The noise block starts again at 1 GHz after the last network point at 3 GHz. That step back,
    // on a line of five numbers after two-port data, ends the network data instead of raising the
    // error about order.
    const QString amplifier = "! low-noise amplifier\n"
                              "# GHz S MA R 50\n"
                              "! freq   S11         S21         S12         S22\n"
                              "1.0      0.60 -60.0  5.00 120.0  0.050 60.0  0.50 -30.0\n"
                              "2.0      0.50 -90.0  4.00  90.0  0.070 50.0  0.45 -50.0\n"
                              "3.0      0.45 180.0  3.20   0.0  0.080 -90.0 0.40 -70.0\n"
                              "! noise: freq  NFmin dB  |Gopt|  angle  Rn/50\n"
                              "1.0      0.60  0.50   40.0  0.30\n"
                              "2.0      0.80  0.45   80.0  0.25\n"
                              "3.0      1.00  0.40  120.0  0.20\n";
    // Noise data may also start at exactly the last network frequency, so an equal frequency is
    // enough to end the network data.
    const QString noiseAtTheLastFrequency = "# Hz S RI\n1 1 0 2 0 3 0 4 0\n2 1 0 2 0 3 0 4 0\n2 0.5 0.5 10 0.2\n";
    // Here the five numbers lie above the last frequency, so they are a further point with S11 and
    // S21 only. That point has no S12 or S22, which clears the two-port flag for the whole file.
    const QString fiveValuesAbove = "# Hz S RI\n1 1 0 2 0 3 0 4 0\n2 0.5 0 0.25 0\n";

    constexpr double pi = std::numbers::pi;
    Sweep read;
    bool twoPort = false;
    ASSERT_TRUE(readTouchstone(amplifier, &read, nullptr, &twoPort, "lna.s2p"));
    EXPECT_TRUE(twoPort);
    const Sweep expected{
        {1e9, std::polar(0.60, -pi / 3), std::polar(5.0, 2 * pi / 3), std::polar(0.05, pi / 3),
         std::polar(0.5, -pi / 6)},
        {2e9, {0, -0.5}, {0, 4}, std::polar(0.07, 5 * pi / 18), std::polar(0.45, -5 * pi / 18)},
        {3e9, -0.45, 3.2, {0, -0.08}, std::polar(0.40, -7 * pi / 18)},
    };
    EXPECT_LT(largestError(read, expected), 1e-12);

    ASSERT_TRUE(readTouchstone(noiseAtTheLastFrequency, &read, nullptr, &twoPort));
    EXPECT_EQ(read.size(), 2);
    EXPECT_TRUE(twoPort);

    ASSERT_TRUE(readTouchstone(fiveValuesAbove, &read, nullptr, &twoPort));
    EXPECT_LT(largestError(read, {{1, 1, 2, 3, 4}, {2, 0.5, 0.25, 0, 0}}), 1e-12);
    EXPECT_FALSE(twoPort);
}

TEST(Touchstone, DamagedFilesGiveOrderedPointsOrAnError)
{
    // The first line is dropped because its time stamp would make the input differ from run to
    // run. The fixed seed below serves the same end.
    const QString intact = withoutFirstLine(writeS2p(kTwoPortSweep, DB, {}, true));
    const QString junk = QStringLiteral("\n\r\t ,!#+-.e9Zµ∞") + QChar(0) + QChar(0xd800);
    QRandomGenerator random(1);
    for (int round = 0; round < 2000; ++round) {
        // At least one character is kept, since the replacements below need a position to pick
        // from.
        QString text = intact.left(1 + random.bounded(intact.size()));
        for (int i = 0; i < 6; ++i)
            text[random.bounded(text.size())] = junk[random.bounded(junk.size())];

        Sweep read;
        QString error;
        const bool ok = readTouchstone(text, &read, &error);
        // Whatever the damage, success goes with an empty error and at least one point, and
        // failure with a message and no points.
        ASSERT_EQ(ok, error.isEmpty()) << text.toStdString();
        ASSERT_NE(ok, read.isEmpty()) << text.toStdString();
        ASSERT_TRUE(std::ranges::is_sorted(read, {}, &SweepPoint::freq)) << text.toStdString();
    }
}

} // namespace
