/*
 * Tests the text format of the module's coefficients, from single lines up to whole transfers.
 * parse() feeds the parser directly, with '|' standing for a line break, while the transfer tests
 * script an emulated module's replies and count the commands and pauses they cause. A damaged or
 * empty block is requested once more, a refused one is not, and a THROUGH may come from either
 * direction.
 */
#include "core/ecal/coefficient_transfer.h"
#include "tests/core/ecal/module_bench.h"
#include "tests/support/complex_matchers.h"

namespace {

using ecal::Block;
using enum ecal::BlockStatus;

Block parse(const QString& text)
{
    return ecal::parseCoefficients(text.split('|'), "P1_OPEN");
}

TEST(EcalCoefficients, ReadsEveryUnitAndFormat)
{
    const struct
    {
        const char* text;
        double hz;
        Complex value;
    } cases[] = {
        {"2 0.5 90", 2e9, {0.5, 90}},
        {"START|OPTION x|! note|# MHz S MA R 50|2 0.5 90|END|rubbish", 2e6, {0, 0.5}},
        {"# GHz RI|#ri hz db khz| 2,\t-20, 180 ! note", 2e3, -0.1},
        {"# HZ RI|0 1e-1 -2E-1", 0, {0.1, -0.2}},
    };
    for (const auto& c : cases) {
        const Block block = parse(c.text);
        ASSERT_EQ(block.status, Ok) << c.text;
        EXPECT_EQ(block.coefficients.frequencyHz, QList<double>{c.hz}) << c.text;
        EXPECT_THAT(block.coefficients.columns[0], testing::ElementsAre(IsNear(c.value, 1e-15))) << c.text;
    }
}

TEST(EcalCoefficients, NamesTheLineThatItRefuses)
{
    // Every text fails in its third line, since comments and blank lines count here too. Among the
    // reasons are a repeated frequency, a changed number of columns, an option line after data,
    // five value pairs and a lower-case end. Some overflow: 1e300 GHz is 1e309 Hz, beyond the
    // range of a double.
    for (const char* text : {"!|1 0 0|1 0 0", "!|1 0 0|2 0 0 0 0", "!|1 0 0 0 0|2 0 0", "!|1 0 0|# MHz RI", "!||1 0",
                             "!||1", "!||,", "!||1 0 0 0 0 0 0 0 0 0 0", "!||-1 0 0", "!||1e300 0 0", "!||1 nan 0",
                             "!||1 0 x", "!||end", "!|# Hz MA|1 -1 0", "!|# Hz DB|1 9999 0"}) {
        const Block block = parse(text);
        EXPECT_EQ(block.status, Broken) << text;
        EXPECT_EQ(block.error, "Invalid SabrelCAL coefficient row 3 for P1_OPEN.") << text;
    }
    // The unit stands only in the comment, so it is missing from the option line, and the message
    // quotes the line without that comment.
    EXPECT_EQ(parse("# DB ! MHz").error, "Unsupported SabrelCAL option line: # DB");
    EXPECT_EQ(parse("# MHz S").error, "Unsupported SabrelCAL option line: # MHz S");
    EXPECT_EQ(parse("# MHz DB|END|1 0 0").error, "No coefficient data returned for P1_OPEN.");
}

TEST(EcalCoefficients, InterpolatesLinearlyAndHoldsTheEnds)
{
    const ecal::Coefficients table = parse("1 0 0 1 1|2 0 0 3 -1|4 0 0 5 0").coefficients;
    // 1.25 GHz is a quarter of the way from 1 to 2 GHz: 1 + 0.25 * 2 = 1.5 and 1 - 0.25 * 2 = 0.5.
    const std::pair<double, Complex> cases[] = {{0, {1, 1}}, {1.25e9, {1.5, 0.5}}, {2e9, {3, -1}}, {9e9, 5}};
    for (const auto& [hz, value] : cases) {
        EXPECT_EQ(table.interpolate(table.columns[1], hz), value);
        // A column whose length differs from the frequency list yields 0 rather than a value from
        // the wrong row.
        EXPECT_EQ(table.interpolate(table.columns[1].first(2), hz), 0.0);
    }
}

TEST(EcalTransfer, TriesABadBlockAgainButNotARefusedOne)
{
    const QByteArray good = ":coeff:get? user p3_load\r\n\r\n1 0.5 0\r\nEND\r\n";
    // The short row is reported as row 2: the transfer drops the empty line before it counts, but
    // keeps the comment.
    const QByteArray corrupt = "\r\n! empty lines do not count\r\n1 0.5\r\nEND\r\n";
    const struct
    {
        QByteArrayList replies;
        QString error;
    } cases[] = {
        {{good}, ""},
        {{corrupt, good}, ""},
        {{"END\r\n", good}, ""},
        {{corrupt, corrupt}, "Invalid SabrelCAL coefficient row 2 for P3_LOAD."},
        {{"ERROR\r\n"}, "SabrelCAL returned ERROR for \"P3_LOAD\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        ModuleBench bench;
        bench.emulator.script(":COEFF:GET? USER P3_LOAD", c.replies);
        const Block block = ecal::readCoefficients(bench.module, "USER", "P3_LOAD");
        EXPECT_EQ(block.error, c.error.isEmpty() ? "" : "SabrelCAL coefficients for P3_LOAD: " + c.error);
        // The boolean serves as the list's length: one coefficient on success, none after an
        // error.
        EXPECT_EQ(block.coefficients.columns[0], QList<Complex>(c.error.isEmpty(), 0.5));
        EXPECT_EQ(bench.commands().size(), c.replies.size());
        EXPECT_THAT(bench.waits, testing::ElementsAreArray(QList<int>(c.replies.size() - 1, 150)));
    }
}

TEST(EcalTransfer, GivesUpOnABlockWithoutEnd)
{
    // Lines that are skipped count as well, and so does padding: 32 MiB are 512 lines of 64 KiB.
    const std::pair<QByteArray, int> cases[] = {{"", 200'001}, {QByteArray(65'534, ' '), 513}};
    for (const auto& [line, lastLine] : cases) {
        ModuleBench bench;
        bench.emulator.makeEndless("P12_THROUGH", line);
        EXPECT_EQ(
            ecal::readThroughCoefficients(bench.module, "USER", 1, 2).error,
            QString("SabrelCAL coefficients for P12_THROUGH: Invalid SabrelCAL coefficient row %1 for P12_THROUGH.")
                .arg(lastLine));
        EXPECT_EQ(bench.commands().size(), 1);
    }
}

TEST(EcalTransfer, AThroughIsMissingOnlyIfNeitherDirectionHoldsOne)
{
    const QByteArray full = "1 1 0 2 0 3 0 4 0\r\nEND\r\n";
    const QByteArray narrow = "1 1 0 2 0\r\nEND\r\n";
    const QByteArray corrupt = "1 1 0 2 0 3 0 4 #\r\nEND\r\n";
    const QByteArray empty = "END\r\n";
    const QByteArray refused = "ERROR\r\n";
    const struct
    {
        QByteArrayList forward, reverse;
        ecal::BlockStatus status;
        QList<Complex> row = {};
    } cases[] = {
        {{full}, {refused}, Ok, {1, 2, 3, 4}},
        {{narrow}, {full}, Ok, {4, 3, 2, 1}},
        {{corrupt, corrupt}, {full}, Ok, {4, 3, 2, 1}},
        {{refused}, {narrow}, Empty},
        {{empty, empty}, {refused}, Empty},
        {{corrupt, corrupt}, {refused}, Broken},
        {{corrupt, empty}, {refused}, Broken},
        {{narrow}, {corrupt, corrupt}, Broken},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        ModuleBench bench;
        bench.emulator.script(":COEFF:GET? USER P42_THROUGH", c.forward);
        bench.emulator.script(":COEFF:GET? USER P24_THROUGH", c.reverse);
        const Block block = ecal::readThroughCoefficients(bench.module, "USER", 4, 2);
        const auto& columns = block.coefficients.columns;
        EXPECT_EQ(block.status, c.status);
        // Adding lists joins them, so this compares the single row across all four columns, or an
        // empty list where nothing was read.
        EXPECT_EQ(columns[0] + columns[1] + columns[2] + columns[3], c.row);
    }
}

} // namespace
