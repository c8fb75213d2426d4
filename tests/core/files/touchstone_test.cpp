#include "core/files/touchstone.h"
#include "tests/support/comma_locale.h"
#include "tests/support/complex_matchers.h"
#include "tests/support/printers.h"

#include <QRandomGenerator>

#include <gmock/gmock.h>

namespace {

using namespace testing;
using enum TouchstoneFormat;

const Sweep kTwoPortSweep{
    {50e3, {0.3, -0.4}, {-1.5, 2}, {1e-5, 3e-5}, {-0.1, -0.2}},
    {1e9 / 3, -1, 0, {0, 1}, {0.123456789, 0.987654321}},
    {6e9, {0, -0.5}, {0.7, 0.1}, {0.6, 0.2}, 0.25},
};

QString withoutFirstLine(const QString& text)
{
    return text.section('\n', 1);
}

TEST(Touchstone, EveryFormatRoundTripsUnderACommaLocale)
{
    const CommaLocale locale;
    Sweep onePort;
    for (const SweepPoint& point : kTwoPortSweep)
        onePort.append({point.freq, point.s11, {}, {}, {}});

    for (const TouchstoneFormat format : {RI, MA, DB}) {
        Sweep read;
        bool twoPort = false;
        ASSERT_TRUE(readTouchstone(writeS2p(kTwoPortSweep, format, {"1 2 3\n4 5 6"}, true), &read, nullptr, &twoPort));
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
    const QString text = writeS1p(sweep, MA, {"line one\r\nline two", "50 % of %1"}, 75.5);
    EXPECT_THAT(text.section('\n', 0, 0).toStdString(), MatchesRegex("! Quarlyn [0-9]{4}-..-..T..:..:.."));
    EXPECT_EQ(withoutFirstLine(text), "! line one  line two\n! 50 % of %1\n# Hz S MA R 75.5\n"
                                      "1500000000 1.000000000e+00 1.800000000e+02\n");
    EXPECT_EQ(withoutFirstLine(writeS1p(sweep, TouchstoneFormat(7), {})),
              "# Hz S RI R 50\n1500000000 -1.000000000e+00 0.000000000e+00\n");
    EXPECT_EQ(withoutFirstLine(writeS2p(sweep, DB, {}, false)),
              "# Hz S DB R 50\n1500000000 0.000000000e+00 1.800000000e+02 -2.000000000e+01 -9.000000000e+01"
              " -2.000000000e+01 -9.000000000e+01 -3.000000000e+02 0.000000000e+00\n");
}

TEST(Touchstone, ReadsLooseLayouts)
{
    const struct
    {
        const char* text;
        Sweep expected;
        bool twoPort;
    } cases[] = {
        {"0 0.5 0", {{0, 0.5, 0, 0, 0}}, false},
        {"! Z data\r\n # MHz S DB R 75 ! Y\r\n\t100\t-20 +90 ! note\r\n", {{1e8, {0, 0.1}, 0, 0, 0}}, false},
        {"#khz ma\n1 2 180\n# GHz RI\n1 .5 1E-1", {{1e3, -2, 0, 0, 0}, {1e9, {0.5, 0.1}, 0, 0, 0}}, false},
        {"freq re im\n1 2\n100,0.1, 0.2,0.3", {{100, {0.1, 0.2}, 0, 0, 0}}, false},
        {"100 abc 2 3 4x", {{100, {0, 2}, 3, 0, 0}}, false},
        {"5 1 0\n5 2 0", {{5, 1, 0, 0, 0}, {5, 2, 0, 0, 0}}, false},
        {"1 1 0 2 0 3 0 4 0 99 99", {{1, 1, 2, 3, 4}}, true},
        {"1 1 0\n2 1 0 2 0 3 0 4 0", {{1, 1, 0, 0, 0}, {2, 1, 2, 3, 4}}, false},
        {"1 1 0 2 0 3 0 4 ?", {{1, 1, 2, 0, 0}}, false},
        {"# MA\n1 1 0 2 0 -3 0 4 0", {{1, 1, 2, 0, 0}}, false},
        {"# DB\n1 0 0 0 0 0 0 9999 0", {{1, 1, 1, 0, 0}}, false},
    };
    for (const auto& c : cases) {
        Sweep read;
        bool twoPort = !c.twoPort;
        EXPECT_TRUE(readTouchstone(c.text, &read, nullptr, &twoPort)) << c.text;
        EXPECT_LT(largestError(read, c.expected), 1e-12) << c.text;
        EXPECT_EQ(twoPort, c.twoPort) << c.text;
    }
}

TEST(Touchstone, RefusesWithAReasonAndNoPoints)
{
    const char* const noData = "No data lines found.";
    const char* const order = "Touchstone frequencies must be finite, nonnegative, and ordered.";
    const char* const notS = "Only S-parameter Touchstone files are supported.";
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
    };
    for (const auto& [text, expected] : cases) {
        Sweep read = kTwoPortSweep;
        QString error;
        bool twoPort = true;
        EXPECT_FALSE(readTouchstone(text, &read, &error, &twoPort)) << text;
        EXPECT_EQ(error, expected) << text;
        EXPECT_TRUE(read.isEmpty()) << text;
        EXPECT_FALSE(twoPort) << text;
    }
}

TEST(Touchstone, DamagedFilesGiveOrderedPointsOrAnError)
{
    const QString intact = withoutFirstLine(writeS2p(kTwoPortSweep, DB, {}, true));
    const QString junk = QStringLiteral("\n\r\t ,!#+-.e9Zµ∞") + QChar(0) + QChar(0xd800);
    QRandomGenerator random(1);
    for (int round = 0; round < 2000; ++round) {
        QString text = intact.left(1 + random.bounded(intact.size()));
        for (int i = 0; i < 6; ++i)
            text[random.bounded(text.size())] = junk[random.bounded(junk.size())];

        Sweep read;
        QString error;
        const bool ok = readTouchstone(text, &read, &error);
        ASSERT_EQ(ok, error.isEmpty()) << text.toStdString();
        ASSERT_NE(ok, read.isEmpty()) << text.toStdString();
        ASSERT_TRUE(std::ranges::is_sorted(read, {}, &SweepPoint::freq)) << text.toStdString();
    }
}

} // namespace
