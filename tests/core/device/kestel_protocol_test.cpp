/*
 * Feeds literal replies to the parsers of the console protocol and compares the values they
 * return, with no device, port or thread involved. Most tests walk a table of boundary cases and
 * print the failing row's input. Unreadable input is expected to give zero or the most basic
 * choice, and the last test repeats that demand with random replies.
 */
#include "core/device/kestel/kestel_protocol.h"
#include "tests/support/printers.h"

#include <random>

#include <gmock/gmock.h>

using testing::ElementsAre;

// The first line equals the command once trimmed and is dropped as its echo. "INFO" differs in
// case and stays.
TEST(KestelProtocol, DropsEchoAndBlankLines)
{
    EXPECT_THAT(kestelReplyLines(" info\r\n\r\n Board \r\nINFO\n", "info"), ElementsAre("Board", "INFO"));
}

// Case and spaces before the 9 do not matter, and the name may stand on a later line, but a space
// before the R rules it out.
TEST(KestelProtocol, RecognisesTheLargeModel)
{
    for (const char* text : {"Board: KestelVNA-R9", "kestelvnar  9"})
        EXPECT_TRUE(isLargeKestel({"first line", text})) << text;
    for (const char* text : {"KestelVNA-R", "KestelVNA R9"})
        EXPECT_FALSE(isLargeKestel({text})) << text;
}

// Scan starts at 0.2.0 and ScanMask at 0.7.1. The second line, "9.9.9", must not be used, even
// when the first holds no version.
TEST(KestelProtocol, TheVersionChoosesTheSweepMethod)
{
    const std::pair<const char*, SweepMethod> cases[] = {
        {"0.1.999", SweepMethod::Sweep},   {"0.2.0", SweepMethod::Scan},   {"v0.7.0-beta", SweepMethod::Scan},
        {"0.7.1", SweepMethod::ScanMask},  {"1.0", SweepMethod::ScanMask}, {"unknown 7", SweepMethod::Sweep},
        {"2200.1", SweepMethod::ScanMask},
    };
    for (const auto& [text, method] : cases)
        EXPECT_EQ(parseKestelVersion({text, "9.9.9"}).sweepMethod(), method) << text;
}

// The base is the current bandwidth times the divider plus one: 1000 * (7 + 1) = 8000. With
// 2147483647 that leaves the range of int, so the base becomes 0 while the current value is kept.
TEST(KestelProtocol, DerivesTheBaseRateUnlessItDoesNotFit)
{
    const std::tuple<const char*, int, int> cases[] = {
        {"Bandwidth 7 ( 1000 hz)", 1000, 8000},
        {"bandwidth 2147483647 (1000Hz)", 1000, 0},
        {"bandwidth 99999999999 (1000Hz)", 1000, 0},
        {"bandwidth?", 0, 0},
    };
    for (const auto& [text, currentHz, baseHz] : cases) {
        EXPECT_EQ(parseKestelBandwidth({text}).currentHz, currentHz) << text;
        EXPECT_EQ(parseKestelBandwidth({text}).baseHz, baseHz) << text;
    }
}

// A value halfway between two rows goes to the wider one, as 3000 does between 2000 and 4000,
// except 1500, which stays at 1000.
TEST(KestelProtocol, PicksTheNearestRowOfBandwidths)
{
    const std::pair<int, int> cases[] = {{1, 1000},    {1500, 1000}, {1501, 2000},  {2999, 2000},   {3000, 4000},
                                         {5999, 4000}, {6000, 8000}, {11999, 8000}, {12000, 16000}, {INT_MAX, 16000}};
    for (const auto& [baseHz, widestHz] : cases)
        EXPECT_EQ(kestelIfBandwidthTable(baseHz).first().hz, widestHz) << baseHz;
    EXPECT_TRUE(kestelIfBandwidthTable(0).isEmpty());
}

// A bare 4123 is read as millivolts and a bare 87 as volts; a written unit decides for itself.
TEST(KestelProtocol, ReadsTheBatteryInEitherUnit)
{
    const std::pair<const char*, double> cases[] = {{"4123", 4.123}, {"4.1V", 4.1},  {"vbat 3950 mV", 3.95},
                                                    {"87", 87.0},    {"1.2.3", 0.0}, {"vbat?", 0.0}};
    for (const auto& [text, volts] : cases)
        EXPECT_DOUBLE_EQ(parseKestelBattery({text}), volts) << text;
}

TEST(KestelProtocol, GarbageGivesOnlyFiniteNumbers)
{
    const QList<QByteArray> words{"1",    "-0.5", ".",    "e999",      "nan", "inf", " ", "\t",         "\n",
                                  "\r\n", "(",    "\xff", "bandwidth", "Hz",  "mV",  "9", "99999999999"};
    // The fixed seed makes every run build the same 500 replies, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 500; ++round) {
        QByteArray reply;
        for (int i = 0; i < 30; ++i)
            reply += words[random() % words.size()];
        const QStringList lines = kestelReplyLines(reply, "data 0");

        parseKestelVersion(lines).sweepMethod();
        EXPECT_GE(parseKestelBandwidth(lines).baseHz, 0);
        EXPECT_TRUE(std::isfinite(parseKestelBattery(lines)));
        const KestelSweepData data{parseKestelFrequencies(lines), parseKestelPairs(lines), parseKestelPairs(lines, 2)};
        for (const SweepPoint& point : data.toSweep(1000, 2000, 101))
            EXPECT_TRUE(std::isfinite(point.freq) && std::isfinite(point.s11.real()) &&
                        std::isfinite(point.s21.imag()));
    }
    // A number of 1,048,576 digits fits no integer and must give 0.
    EXPECT_EQ(parseKestelVersion({QString(1 << 20, '1')}).major, 0);
}
