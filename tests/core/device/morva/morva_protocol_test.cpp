#include "core/device/morva/morva_collector.h"
#include "tests/support/complex_matchers.h"
#include "tests/support/printers.h"

using namespace morva;

namespace {

Record recordAt(int index, Complex value)
{
    return {.checkByte = 1, .index = index, .s11 = value, .s21 = -value};
}

TEST(MorvaProtocol, GuardRefusesWhatCouldDamageTheFirmware)
{
    const std::pair<const char*, const char*> cases[] = {
        {"20 26 01", "26"}, {"21 26 0100", "26"}, {"22 e0 00400008", "e0"}, {"20 ef 5e", "ef"}, {"28 04 01 ff", "4"},
        {"20 26 02", ""},   {"20 ee 00", ""},     {"20 df 00", ""},         {"20 f0 00", ""},   {"10 e0", ""}};
    for (const auto& [bytes, reg] : cases) {
        QString error;
        EXPECT_EQ(checkWrite(QByteArray::fromHex(bytes), &error), *reg == 0) << bytes;
        EXPECT_EQ(error, *reg ? QString("Refusing to write protected register 0x%1.").arg(reg) : QString());
    }
}

TEST(MorvaProtocol, NamesEachModelWithItsLimits)
{
    const std::tuple<Identity, QString, int, double, double> cases[] = {
        {{2, 1, 2, 2, 0}, "MorvaVNA", 65535, 9e9, 6.3e9},
        {{2, 1, 2, 1, 0}, "KestelVNA Orlo Mira", 1024, 3e9, 3e9},
        {{2, 1, 3, 2, 0}, "KestelVNA Orlo Brava", 1024, 3e9, 3e9},
        {{2, 1, 4, 2, 0}, "KestelVNA Orlo Zenit", 65535, 4.4e9, 4.4e9},
        {{2, 1, 9, 2, 0}, "KestelVNA Orlo (hw rev 9)", 1024, 3e9, 3e9},
        {{2, 1, 4, 255, 0}, "MorvaVNA in DFU/bootloader mode", 0, 0.0, 0.0},
        {{7, 1, 2, 255, 0}, "Unknown device (variant 7)", 1024, 3e9, 3e9}};
    for (const auto& [identity, name, maxPoints, maxHz, fullRangeMaxHz] : cases) {
        const VnaInfo info = describe(identity);
        EXPECT_EQ(std::tie(info.name, info.maxPoints, info.maxHz, info.fullRangeMaxHz),
                  std::tie(name, maxPoints, maxHz, fullRangeMaxHz));
    }
}

TEST(MorvaProtocol, PlansWholeHzGrids)
{
    const auto plan = [](double startHz, double stopHz, int points) {
        QString error;
        const std::optional<Grid> grid = planGrid(startHz, stopHz, points, 1024, &error);
        return grid ? QString("%1+%2x%3").arg(grid->firstHz).arg(grid->stepHz).arg(grid->points) : error;
    };
    const QString narrow = "Sweep span is too narrow for this point count on MorvaVNA.";
    EXPECT_EQ(plan(1e6, 1e6 + 40, 101), narrow);
    EXPECT_EQ(plan(1e6, 1e6 + 0.2, 2), narrow);
    EXPECT_EQ(plan(1e6, 1e6 + 50, 101), "1000000+1x101");
    EXPECT_EQ(plan(0, 9e9, 1), "0+9000000000x2");
    EXPECT_EQ(plan(0.5, 2047, 5000), "1+2x1024");
    EXPECT_EQ(plan(5e6, 5e6, 50), "5000000+0x50");
    for (const auto& [startHz, stopHz] : {std::pair{-1.0, 1e6}, {2e6, 1e6}, {qQNaN(), 1e6}, {0, qInf()}, {0, 0x1p63}})
        EXPECT_EQ(plan(startHz, stopHz, 101), "Invalid MorvaVNA sweep range.");
}

TEST(MorvaProtocol, DecodesRecordsWhereverTheReadsEnd)
{
    const QByteArray good =
        QByteArray::fromHex("e8030000 00000000 f4010000 00000000 fa000000 00000000 0700 0000000000 6e");
    // Index 8 with a zero reference, then index 9 with a wrong check byte.
    QByteArray zero(32, '\0');
    zero[24] = 8;
    zero[31] = char(0x95);
    QByteArray broken = good;
    broken[24] = 9;
    const QByteArray bytes = good + zero + broken;
    for (int cut = 0; cut <= bytes.size(); ++cut) {
        RecordStream stream;
        QList<Record> records = stream.feed(bytes.first(cut));
        EXPECT_EQ(stream.bytesFor(3 - cut / 32), bytes.size() - cut);
        records += stream.feed(bytes.sliced(cut));
        ASSERT_EQ(records.size(), 3);
        EXPECT_EQ(std::tuple(records[0].fault, records[0].index, records[0].s11, records[0].s21),
                  std::tuple(Record::Fault::None, 7, 0.5, 0.25));
        EXPECT_EQ(std::tuple(records[1].fault, records[1].index), std::tuple(Record::Fault::ZeroReference, 8));
        EXPECT_EQ(records[2].fault, Record::Fault::Checksum);
    }
}

TEST(MorvaCollector, KeepsTheFirstValueAndFillsGapsAlongStraightLines)
{
    Collector collector({1000, 10, 9});
    for (const Record& record : {recordAt(2, {1, 8}), recordAt(6, {5, 0}), recordAt(2, 99), recordAt(9, 99)})
        collector.add(record);
    EXPECT_EQ(sweepFrequencies(collector.placedPoints()), QList<double>({1020, 1060}));

    collector.fillGaps();
    Sweep expected;
    for (const Complex value : {Complex(1, 8), {1, 8}, {1, 8}, {2, 6}, {3, 4}, {4, 2}, {5, 0}, {5, 0}, {5, 0}})
        expected.append({1000.0 + 10.0 * expected.size(), value, -value, {}, {}});
    EXPECT_LT(largestError(collector.points(), expected), 1e-12);
    EXPECT_EQ(collector.tally().repeats, 1);
    EXPECT_EQ(collector.tally().interpolated, 7);
    EXPECT_EQ(collector.tally().missingIndices, "0 1 3 4 5 7 8 ");
}

TEST(MorvaCollector, MeasuresTheStaleWindowFromTheHighestIndexPlaced)
{
    Collector collector({1000, 10, 401});
    for (const int index : {65, 64, 130, 129, 1, 194, 260})
        collector.add(recordAt(index, 1.0));
    EXPECT_EQ(sweepFrequencies(collector.placedPoints()), QList<double>({1010, 1640, 2290, 2940}));
    EXPECT_EQ(collector.tally().staleDropped, 3);
}

} // namespace
