/*
 * Exercises the pieces of the driver that need no device: the guard on register writes, the
 * identity and its proof, grid planning, the record decoder and the collector. Bytes and records
 * are built by hand or by the emulator's encoder and passed straight in. RecordStream turns bytes
 * into records and marks the doubtful ones with a fault; Collector places records on a grid by
 * index and then fills the gaps. The stream tests call finish() after the last feed, because a
 * record is held back until something confirms its place.
 */
#include "core/device/morva/morva_collector.h"
#include "tests/support/complex_matchers.h"
#include "tests/support/morva_emulator.h"
#include "tests/support/printers.h"

using namespace morva;

namespace {

// s21 is the negative of s11, so one value fixes both and a mix-up of the two would show.
Record recordAt(int index, Complex value)
{
    return {.checkByte = 1, .index = index, .s11 = value, .s21 = -value};
}

TEST(MorvaProtocol, GuardRefusesWhatCouldDamageTheFirmware)
{
    // Bytes of the write, then the register that the refusal names. The value counts as well as
    // the address: 26 refuses 01 but takes 02. Command 10 is a read, so it passes even on e0,
    // which is refused as a write.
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
    // The third number is the hardware revision and the fourth the firmware major version.
    // Revision 2 needs both to find its name, and major version 255 marks the bootloader, yet
    // variant 7 stays unknown even with 255.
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

// The right length and layout are not enough: eleven bytes of 32 would read as five registers that
// each hold 0x32, and must still be refused.
TEST(MorvaProtocol, AProofsAnswerShowsTheIdentityOfTheDeviceThatGaveIt)
{
    // The device answers INDICATE with '2', and each identity register with its value.
    const Identity identity{2, 1, 4, 2, 8};
    EXPECT_EQ(proofFor(identity).answer, QByteArray::fromHex("32 3202 3201 3204 3202 3208"));
    EXPECT_EQ(identityInProof(QByteArray::fromHex("32 3202 3201 3204 3202 3208")), identity);
    const Identity bootloader{2, 1, 2, 255, 7};
    EXPECT_EQ(identityInProof(proofFor(bootloader).answer), bootloader);

    // What a reply still on its way may look like: INDICATE answers alone, or a screen of one colour.
    for (const char* bytes : {"32 3232 3232 3232 3232 3232", "32 0732 0732 0732 0732 0732",
                              "07 3207 3207 3207 3207 3207", "32 3202 3201 3204 3202", "32 3202 3201 3204 3202 3208 32",
                              "33 3202 3201 3204 3202 3208", "32 3202 3201 3304 3202 3208"})
        EXPECT_EQ(identityInProof(QByteArray::fromHex(bytes)), std::nullopt) << bytes;
}

TEST(MorvaProtocol, PlansWholeHzGrids)
{
    // Shows a grid as first+step x points, or else the error text, so that one string comparison
    // covers both outcomes.
    const auto plan = [](double startHz, double stopHz, int points) {
        QString error;
        const std::optional<Grid> grid = planGrid(startHz, stopHz, points, 1024, &error);
        return grid ? QString("%1+%2x%3").arg(grid->firstHz).arg(grid->stepHz).arg(grid->points) : error;
    };
    const QString narrow = "Sweep span is too narrow for this point count on MorvaVNA.";
    // 40 Hz over 100 intervals is 0.4 Hz, which rounds to a step of 0. The 50 Hz below gives 0.5,
    // which rounds up to 1, so that grid runs on to 1000100 Hz, past the stop asked for.
    EXPECT_EQ(plan(1e6, 1e6 + 40, 101), narrow);
    EXPECT_EQ(plan(1e6, 1e6 + 0.2, 2), narrow);
    EXPECT_EQ(plan(1e6, 1e6 + 50, 101), "1000000+1x101");
    EXPECT_EQ(plan(0, 9e9, 1), "0+9000000000x2");
    // The count is cut to the limit of 1024 and the start rounds up to 1 Hz; 1023 steps of 2 Hz
    // then end exactly at 2047.
    EXPECT_EQ(plan(0.5, 2047, 5000), "1+2x1024");
    // Equal start and stop make a zero span: step 0 is valid here and not too narrow.
    EXPECT_EQ(plan(5e6, 5e6, 50), "5000000+0x50");
    for (const auto& [startHz, stopHz] : {std::pair{-1.0, 1e6}, {2e6, 1e6}, {qQNaN(), 1e6}, {0, qInf()}, {0, 0x1p63}})
        EXPECT_EQ(plan(startHz, stopHz, 101), "Invalid MorvaVNA sweep range.");
}

TEST(MorvaProtocol, DecodesRecordsWhereverTheReadsEnd)
{
    // Little-endian integers: reference 1000, then waves of 500 and 250, hence s11 = 0.5 and s21 =
    // 0.25. Index 7, five spare bytes and the check byte follow.
    const QByteArray good =
        QByteArray::fromHex("e8030000 00000000 f4010000 00000000 fa000000 00000000 0700 0000000000 6e");
    // Index 8 with a zero reference, then index 9 with a wrong check byte, 10 and 11.
    QByteArray zero(32, '\0');
    zero[24] = 8;
    zero[31] = char(0x95);
    QByteArray broken = good;
    broken[24] = 9;
    const QByteArray bytes =
        good + zero + broken + MorvaEmulator::record(10, 4, 2, 1) + MorvaEmulator::record(11, 4, 1, 2);
    for (int cut = 0; cut <= bytes.size(); ++cut) {
        RecordStream stream;
        QList<Record> records = stream.feed(bytes.first(cut));
        // The bytes already held count towards the request: after a cut at 40, four more records
        // need 128 - 8 = 120 bytes.
        if (cut <= 3 * 32) {
            EXPECT_EQ(stream.bytesFor(5 - cut / 32), bytes.size() - cut);
        }
        records += stream.feed(bytes.sliced(cut));
        // Each record counts once the next one confirms its place, the last once nothing comes after it; the record
        // before the broken one, once the records after it are found a whole record on.
        records += stream.finish();
        ASSERT_EQ(records.size(), 5);
        EXPECT_EQ(std::tuple(records[0].fault, records[0].index, records[0].s11, records[0].s21),
                  std::tuple(Record::Fault::None, 7, 0.5, 0.25));
        // The failed record comes out ahead of record 8, which was sent before it, because record
        // 8 is still waiting to be confirmed.
        EXPECT_EQ(records[1].fault, Record::Fault::Checksum);
        EXPECT_EQ(std::tuple(records[2].fault, records[2].index), std::tuple(Record::Fault::ZeroReference, 8));
        EXPECT_EQ(std::tuple(records[3].fault, records[3].index, records[3].s11),
                  std::tuple(Record::Fault::None, 10, 0.5));
        EXPECT_EQ(std::tuple(records[4].fault, records[4].index, records[4].s21),
                  std::tuple(Record::Fault::None, 11, 0.5));
    }
}

// Folds the first 31 bytes, keeping the low 8 bits at each step: from 0x46, a zero byte gives 0x46
// ^ 0x8d = 0xcb. Each step is reversible, so changing a single byte always changes the result.
quint8 checkByteOf(const QByteArray& record)
{
    quint8 check = 0x46;
    for (int i = 0; i < 31; ++i)
        check = quint8(check ^ (2 * check + 1) ^ quint8(record[i]));
    return check;
}

TEST(MorvaProtocol, AQuietLineLetsNoRecordCountThatIsReadOffItsPlace)
{
    QByteArray clean;
    for (int index = 0; index < 8; ++index)
        clean += MorvaEmulator::record(index, 1e8, Complex(3e7, index * 1e6), Complex(-2e7, 5e6));
    // Seven bytes of garbage before the index of record 5, the last one chosen so that the 32 bytes that end where
    // record 5 ends, its own index and check byte among them, pass the check.
    QByteArray garbage = QByteArray::fromHex("7c9d3ba26bc900");
    const auto misread = [&] { return clean.mid(5 * 32 + 7, 17) + garbage + clean.mid(5 * 32 + 24, 8); };
    // Ends within 256 tries, since exactly one value of this byte makes the fold match the fixed
    // check byte.
    while (checkByteOf(misread()) != quint8(misread()[31]))
        ++garbage[6];
    const QByteArray reply = clean.first(5 * 32 + 24) + garbage + clean.mid(5 * 32 + 24, 8);
    ASSERT_NE(checkByteOf(reply.mid(5 * 32, 32)), quint8(reply[5 * 32 + 31]));

    RecordStream stream(1001);
    QList<Record> records = stream.feed(reply);
    // The line goes quiet, and the next reply brings records 6 and 7.
    records += stream.restart();
    records += stream.feed(clean.sliced(6 * 32));
    records += stream.finish();
    // Index 5 must not appear: the misread record carries it and passes the check, but its waves
    // are read seven bytes late.
    QList<int> counted;
    for (const Record& record : std::as_const(records)) {
        if (record.fault == Record::Fault::None)
            counted.append(record.index);
    }
    // Record 4 lies just before the garbage, so nothing confirms it.
    EXPECT_EQ(counted, QList<int>({0, 1, 2, 3, 6, 7}));
}

TEST(MorvaProtocol, AZeroSpanTakesNoMeasurementThatABurstAsLongAsARecordSpoils)
{
    const Complex s21(-0.2, 0.05);
    // Scaled by 1e8, s21 becomes the whole numbers -20000000 and 5000000, so the integers in the
    // record hold it without loss and it can be compared exactly below.
    const QByteArray record = MorvaEmulator::record(0, 1e8, Complex(3e7, 1e6), 1e8 * s21);
    // 32 bytes of garbage after the reflected wave of measurement 3: read where the measurement begins, they hold index
    // 0 and a check byte that passes, and the stream goes on a whole record later.
    QByteArray garbage = QByteArray(16, '\0') + QByteArray(16, 'x');
    const auto misread = [&] { return record.first(16) + garbage.first(16); };
    // The fold stops before byte 31, where this byte lands, so setting it does not disturb the
    // sum. The misread record has a zero port-2 wave, so counting it would show as a wrong s21.
    garbage[15] = char(checkByteOf(misread()));
    ASSERT_EQ(checkByteOf(misread()), quint8(misread()[31]));
    ASSERT_NE(checkByteOf(garbage.sliced(16) + record.sliced(16)), quint8(record[31]));
    const QByteArray bytes = record.repeated(3) + record.first(16) + garbage + record.sliced(16) + record.repeated(4);

    RecordStream stream(1);
    QList<Record> records = stream.feed(bytes);
    records += stream.finish();
    int counted = 0;
    for (const Record& measurement : std::as_const(records)) {
        if (measurement.fault == Record::Fault::None) {
            ++counted;
            EXPECT_EQ(measurement.s21, s21);
        }
    }
    // Seven records arrive whole, and some may be given up around the burst. The lower bound keeps
    // the test from passing when nothing counts.
    EXPECT_GE(counted, 4);
}

TEST(MorvaProtocol, AQuietLineCountsTheLastRecordOnlyWhereTheRecordBeforeItConfirmsItsPlace)
{
    // Records that all check, with the indices given; the line then goes quiet on a record boundary.
    const std::pair<QList<int>, QList<int>> cases[] = {
        {{0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
        {{0, 1, 2, 3, 4, 9}, {0, 1, 2, 3}},
        {{0, 1, 2, 3, 4, 9, 10}, {0, 1, 2, 3, 9, 10}},
        {{0, 1, 2, 3, 4, 4, 9}, {0, 1, 2, 3}},
        {{0, 1, 2, 2, 3}, {0, 1, 2, 2, 3}},
    };
    // After 4, a 9 neither confirms it nor is confirmed itself, so both drop out; a following 10
    // rescues 9 but not 4. A repeat is accepted when the count then goes on, as in 2 2 3, but not
    // when it jumps, as in 4 4 9.
    for (const auto& [sent, expected] : cases) {
        QByteArray bytes;
        for (const int index : sent)
            bytes += MorvaEmulator::record(index, 1e8, Complex(2e7, index), 3e7);
        RecordStream stream(101);
        QList<Record> records = stream.feed(bytes);
        records += stream.finish();
        QList<int> counted;
        for (const Record& record : std::as_const(records)) {
            if (record.fault == Record::Fault::None)
                counted.append(record.index);
        }
        EXPECT_EQ(counted, expected) << testing::PrintToString(sent);
        // Records that do not count are still handed out, marked with a fault, so none vanishes
        // silently.
        EXPECT_EQ(records.size(), sent.size()) << testing::PrintToString(sent);
    }
}

TEST(MorvaCollector, KeepsTheFirstValueAndFillsGapsAlongStraightLines)
{
    Collector collector({1000, 10, 9});
    // The grid has indices 0 to 8, so 9 falls outside it, and the second record for index 2 must
    // not replace the first.
    for (const Record& record : {recordAt(2, {1, 8}), recordAt(6, {5, 0}), recordAt(2, 99), recordAt(9, 99)})
        collector.add(record);
    EXPECT_EQ(sweepFrequencies(collector.placedPoints()), QList<double>({1020, 1060}));

    collector.fillGaps();
    Sweep expected;
    // Between indices 2 and 6 each step adds a quarter of the difference (4, -8), so index 3 gets
    // (2, 6). Beyond the outermost placed points the nearest value is repeated.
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
    // An index more than 65 above the highest one placed is dropped, counting from -1 at the
    // start: 65 goes and 64 stays, then 130 goes and 129 stays. Index 1 is placed without lowering
    // the mark, so 194 is still measured from 129 and fits, while 260 is 66 above 194.
    for (const int index : {65, 64, 130, 129, 1, 194, 260})
        collector.add(recordAt(index, 1.0));
    EXPECT_EQ(sweepFrequencies(collector.placedPoints()), QList<double>({1010, 1640, 2290, 2940}));
    EXPECT_EQ(collector.tally().staleDropped, 3);
}

} // namespace
