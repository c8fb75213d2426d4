#include "core/device/morva/morva_vna.h"
#include "tests/support/complex_matchers.h"
#include "tests/support/log_capture.h"
#include "tests/support/morva_emulator.h"
#include "tests/support/printers.h"
#include "tests/support/pty_host.h"
#include "tests/support/wait.h"

#include <QRegularExpression>
#include <QSet>
#include <QtEndian>

#include <numbers>

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

/// For the tests that run into a time-out on purpose: the program's own waits, no shorter. The emulator hands out a
/// piece of a reply each millisecond; on a busy machine a shorter wait ends while the emulator is merely late.
constexpr double kRealTimeouts = 1.0;
/// The records' integers resolve 1e-8.
constexpr double kExact = 1e-7;

QByteArray hex(const char* digits)
{
    return QByteArray::fromHex(digits);
}

QByteArray randomBytes(int count, unsigned seed = 1)
{
    std::mt19937 random(seed);
    QByteArray bytes(count, Qt::Uninitialized);
    std::ranges::generate(bytes, [&random] { return char(random()); });
    return bytes;
}

struct Bench
{
    explicit Bench(const MorvaModel& model = {}, double timeoutScale = 20.0)
        : emulator(rig, model)
        , vna(PtyHost::linkOptions(timeoutScale))
    {
        rig.setErrorBox(typicalErrors);
    }

    bool open() { return vna.open(host.portName(), &error); }

    Sweep sweep(double startHz, double stepHz, int points)
    {
        error.clear();
        return vna.sweep(startHz, startHz + stepHz * (points - 1), points, &error);
    }

    Sweep expected(double startHz, double stepHz, int points)
    {
        Sweep sweep;
        for (int i = 0; i < points; ++i) {
            const SweepPoint raw = rig.measure(startHz + i * stepHz);
            sweep.append({startHz + i * stepHz, raw.s11, raw.s21, {}, {}});
        }
        return sweep;
    }

    /// What the driver has written since the last call. A read of the battery makes sure that all of it has arrived.
    QByteArray written()
    {
        vna.batteryVoltage();
        const QByteArray bytes = emulator.received().chopped(2);
        emulator.clearReceived();
        return bytes;
    }

    MeasurementRig rig;
    MorvaEmulator emulator;
    PtyHost host{emulator};
    MorvaVna vna;
    QString error;
};

TEST(MorvaVna, IdentifiesTheDeviceAndReadsItsRegisters)
{
    const LogCapture log;
    Bench bench({.protocol = 5, .hardwareRevision = 4, .firmwareMajor = 3});
    ASSERT_TRUE(bench.open());
    EXPECT_EQ(bench.written(), hex("0000000000000000 0d 10f0 10f1 10f2 10f3 10f4"));
    EXPECT_THAT(log.lines(LogLevel::Info),
                ElementsAre("MorvaVNA: KestelVNA Orlo Zenit (variant 2, hw 4, fw 3.7, protocol 5)"));
    const VnaInfo& info = bench.vna.info();
    EXPECT_EQ(std::tie(info.hwRevision, info.hwId, info.fwMajor, info.fwMinor, info.protocol, info.valid),
              std::tuple(2, 4, 3, 7, 5, true));
    EXPECT_EQ(bench.vna.kind(), DeviceKind::Morva);
    EXPECT_EQ(bench.vna.serialNumber(), "0000002a-deadbeef-01020304");
    EXPECT_DOUBLE_EQ(bench.vna.batteryVoltage(), 3.987);

    bench.host.unplug();
    EXPECT_EQ(bench.vna.serialNumber(), "");
    EXPECT_EQ(bench.vna.batteryVoltage(), 0.0);
}

TEST(MorvaVna, StaysClosedWhenSomethingElseOrNothingAnswers)
{
    Bench other;
    other.emulator.setFaults({.wrongReplyFromByte = 0, .wrongReply = "?"});
    EXPECT_FALSE(other.open());
    EXPECT_EQ(other.error, "Unexpected reply to INDICATE. Is this a MorvaVNA / KestelVNA Orlo?");
    EXPECT_FALSE(other.vna.isOpen());

    Bench mute({}, 0.01);
    mute.emulator.setMute(true);
    EXPECT_FALSE(mute.open());
    EXPECT_EQ(mute.error, "Timeout: received 0 of 1 bytes");
    EXPECT_FALSE(mute.vna.setClock(1, &mute.error));
    EXPECT_EQ(mute.error, "Device is not open.");
}

TEST(MorvaVna, WritesItsSettings)
{
    Bench bench;
    ASSERT_TRUE(bench.open());
    bench.written();
    bench.vna.setAveraging(0);
    bench.vna.setAveraging(200);
    bench.vna.setPower(1, 3);
    bench.vna.setChannels(2);
    EXPECT_TRUE(bench.vna.setClock((qint64(1) << 32) + 0x0105, nullptr));
    EXPECT_EQ(bench.written(), hex("204001 204050 204101 204203 204402 225805010000"));
}

TEST(MorvaVna, TakesTheDeviceOverAndHandsItBack)
{
    Bench bench;
    ASSERT_TRUE(bench.open());
    bench.written();
    bench.vna.pause();
    bench.vna.setUseDeviceCalibration(true);
    bench.vna.resume();
    bench.vna.resume();
    EXPECT_EQ(bench.written(), hex("202603 0000000000000000 202602"));

    bench.emulator.setFaults({.wrongReplyFromByte = 0, .wrongReply = "?"});
    bench.vna.pause();
    EXPECT_EQ(bench.written(), hex("0000000000000000 0d"));
    bench.emulator.setFaults({});
    bench.vna.prepareSweep();
    EXPECT_EQ(bench.written(), hex("0000000000000000 0d 202603"));
    EXPECT_THAT(bench.sweep(1e8, 1e6, 2).value(0).s11, IsNear(bench.rig.truth(1e8).s11, kExact));

    bench.vna.resume();
    bench.vna.close();
    EXPECT_TRUE(waitUntil([&] { return bench.emulator.received().endsWith(hex("202602")); }));
}

TEST(MorvaVna, CapturesTheScreenAndRefusesOddHeaders)
{
    Bench bench;
    ASSERT_TRUE(bench.open());
    Screenshot shot;
    ASSERT_TRUE(bench.vna.screenshot(&shot, nullptr));
    EXPECT_EQ(std::tie(shot.width, shot.height), std::tuple(320, 240));
    EXPECT_TRUE(shot.rgb == hex("0000ff") + hex("ff0000").repeated(320 * 240 - 1));

    for (const auto& [header, text] : {std::pair{"4001 f000 18", "Unsupported screenshot pixel format: 24 bits"},
                                       {"0000 f000 10", "Unexpected screenshot size 0×240"},
                                       {"4001 ffff 10", "Unexpected screenshot size 320×65535"}}) {
        bench.emulator.setFaults({.screen = hex(header)});
        EXPECT_FALSE(bench.vna.screenshot(&shot, &bench.error));
        EXPECT_EQ(bench.error, text);
    }
}

TEST(MorvaSweep, CleanSweepIsExactAndWarnsOfNothing)
{
    Bench bench;
    ASSERT_TRUE(bench.open());
    bench.written();
    const LogCapture log;
    EXPECT_LT(largestError(bench.sweep(5e9, 1e6, 20), bench.expected(5e9, 1e6, 20)), kExact);
    // The last point counts once the record after it, the first of the device's next pass, confirms its place.
    EXPECT_EQ(bench.written(), hex("0000000000000000 230000f2052a01000000 231040420f0000000000 21201400 21220100"
                                   "203000 183010 183005"));
    EXPECT_THAT(log.lines(LogLevel::Warning), IsEmpty());
    EXPECT_EQ(bench.vna.stats().records, 21);
    EXPECT_GT(bench.vna.stats().lastSweepMs, 0.0);
}

TEST(MorvaSweep, LargestSweepSurvivesFragmentedCorruptAndRepeatedRecords)
{
    Bench bench;
    ASSERT_TRUE(bench.open());
    bench.host.setFragmentSize(173);
    bench.emulator.setFaults({.tamper = [](int index, QByteArray& records) {
        if (index % 100 == 50)
            records[10] = char(records[10] ^ 0x40);
        else if (index % 77 == 0)
            records += MorvaEmulator::record(index, 1000, 999, 999);
    }});
    // Bridging a lost point errs by 1e-6 on this grid; a point in the wrong place, by 1e-3.
    EXPECT_LT(largestError(bench.sweep(1e6, 1e5, 65535), bench.expected(1e6, 1e5, 65535)), 1e-5);
    EXPECT_EQ(bench.error, "");
    EXPECT_GE(bench.vna.stats().badChecksums, 655);
}

TEST(MorvaSweep, CompletesARecordWhoseTailArrivesAfterTheTimeOut)
{
    Bench bench({}, kRealTimeouts);
    ASSERT_TRUE(bench.open());
    bench.emulator.setFaults({.stallAtByte = 20 * 32 + 13});
    EXPECT_LT(largestError(bench.sweep(1e6, 1e7, 101), bench.expected(1e6, 1e7, 101)), kExact);
    EXPECT_EQ(bench.error, "");
    EXPECT_EQ(bench.vna.stats().badChecksums, 0);
}

/// The points at which any S-parameter is further from the truth than the records resolve.
int wrongPoints(const Sweep& actual, const Sweep& expected)
{
    if (actual.size() != expected.size())
        return int(expected.size());
    int wrong = 0;
    for (qsizetype i = 0; i < actual.size(); ++i)
        wrong += largestError({actual[i]}, {expected[i]}) > kExact;
    return wrong;
}

TEST(MorvaSweep, FindsTheRecordsAgainAfterAByteIsLostOrDoubled)
{
    constexpr int kPoints = 201;
    // The device measures the sweep once, so that every record it loses stays missing. The driver reads 16 records
    // at a time: the faults lie in the middle of a block, in its last record and in its first.
    for (const auto& [lostByte, doubledByte] : {std::pair<qint64, qint64>{100 * 32 + 10, MorvaFaults::kNever},
                                                {MorvaFaults::kNever, 100 * 32 + 10},
                                                {111 * 32 + 20, MorvaFaults::kNever},
                                                {MorvaFaults::kNever, 112 * 32}}) {
        SCOPED_TRACE(testing::Message() << "lost " << lostByte << ", doubled " << doubledByte);
        Bench bench({}, kRealTimeouts);
        ASSERT_TRUE(bench.open());
        bench.emulator.setFaults({.pointLimit = kPoints, .lostByte = lostByte, .doubledByte = doubledByte});
        const Sweep expected = bench.expected(1e6, 1e7, kPoints);
        const Sweep faulted = bench.sweep(1e6, 1e7, kPoints);
        EXPECT_EQ(bench.error, "");
        EXPECT_FALSE(bench.emulator.bytesFaultPending());
        EXPECT_LE(wrongPoints(faulted, expected), 16);
        EXPECT_LT(largestError(bench.sweep(1e6, 1e7, kPoints), expected), kExact);
    }
}

/// The points that the interpolation warnings of `log` name, and how many points they say were filled.
std::pair<int, QSet<int>> interpolatedPoints(const LogCapture& log)
{
    static const QRegularExpression warning(R"(^MorvaVNA sweep: interpolated (\d+) of \d+ points \(idx ([\d ]*)\)$)");
    int filled = 0;
    QSet<int> named;
    for (const QString& line : log.lines(LogLevel::Warning)) {
        if (const QRegularExpressionMatch match = warning.match(line); match.hasMatch()) {
            filled += match.captured(1).toInt();
            for (const QString& index : match.captured(2).split(' ', Qt::SkipEmptyParts))
                named.insert(index.toInt());
        }
    }
    return {filled, named};
}

std::string listed(const QSet<int>& indices)
{
    QList<int> sorted(indices.begin(), indices.end());
    std::ranges::sort(sorted);
    std::string text;
    for (const int index : sorted)
        text += std::to_string(index) + ' ';
    return text;
}

QSet<int> wrongIndices(const Sweep& actual, const Sweep& expected)
{
    QSet<int> wrong;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        if (i >= actual.size() || largestError({actual[i]}, {expected[i]}) > kExact)
            wrong.insert(int(i));
    }
    return wrong;
}

/// The byte at `offset` in the record of a sweep with this index.
constexpr qint64 byteOf(int record, int offset)
{
    return qint64(record) * 32 + offset;
}

/// The check byte of the fold over the first 31 bytes.
quint8 checkByte(const QByteArray& record)
{
    quint8 check = 0x46;
    for (int i = 0; i < 31; ++i)
        check = quint8(check ^ (2 * check + 1) ^ quint8(record[i]));
    return check;
}

/// Makes the first byte of the measurement after `measurement` the check byte of `measurement` with its byte at `lost`
/// missing, so that the record read one byte off still checks. The later record keeps its values, through a slightly
/// other reference. Measurements are counted from the first one after the faults are set.
std::function<void(int, QByteArray&)> misreadRecordChecks(int lost, int measurement = 0)
{
    return [lost, measurement, count = 0, first = QByteArray()](int index, QByteArray& records) mutable {
        const int current = count++;
        if (current == measurement)
            first = records.first(32);
        if (current != measurement + 1 || first.isEmpty())
            return;
        const auto wave = [&records](int at) {
            return Complex(qFromLittleEndian<qint32>(records.constData() + at),
                           qFromLittleEndian<qint32>(records.constData() + at + 4));
        };
        const quint8 wanted = checkByte(QByteArray(first).remove(lost, 1));
        Complex reference = wave(0);
        reference += double(quint8(wanted - quint8(records[0])));
        records =
            MorvaEmulator::record(index, reference, wave(8) / wave(0) * reference, wave(16) / wave(0) * reference);
    };
}

struct LineFault
{
    const char* what;
    MorvaFaults faults;
};

/// Replies of 16 records: record 111 ends a block and 112 begins the next, 200 is the last of 201.
const LineFault kLineFaults[] = {
    {"lost in the wave of the first record", {.lostByte = byteOf(0, 5)}},
    {"lost in the first record", {.lostByte = byteOf(0, 20)}},
    {"lost in the first record, which still checks when read one byte off",
     {.tamper = misreadRecordChecks(9), .lostByte = byteOf(0, 9)}},
    {"lost at the end of a block", {.lostByte = byteOf(111, 20)}},
    {"lost at the start of a block", {.lostByte = byteOf(112, 0)}},
    {"lost in the last record", {.lostByte = byteOf(200, 3)}},
    {"doubled in the first record", {.doubledByte = byteOf(0, 0)}},
    {"doubled at the end of a block", {.doubledByte = byteOf(111, 31)}},
    {"doubled at the start of a block", {.doubledByte = byteOf(112, 0)}},
    {"doubled in the last record", {.doubledByte = byteOf(200, 10)}},
    {"flipped in the index of the first record", {.flippedByte = byteOf(0, 24)}},
    {"flipped at the end of a block", {.flippedByte = byteOf(111, 5)}},
    {"flipped in the check byte at the start of a block", {.flippedByte = byteOf(112, 31)}},
    {"flipped in the last record", {.flippedByte = byteOf(200, 0)}},
    {"1 garbage byte before the first record", {.garbageAtByte = byteOf(0, 0), .garbage = randomBytes(1)}},
    {"17 garbage bytes at the end of a block", {.garbageAtByte = byteOf(111, 16), .garbage = randomBytes(17)}},
    {"40 garbage bytes between two blocks", {.garbageAtByte = byteOf(112, 0), .garbage = randomBytes(40)}},
    {"30 garbage bytes in the middle of a block", {.garbageAtByte = byteOf(120, 10), .garbage = randomBytes(30)}},
    {"33 zero bytes in the middle of a block", {.garbageAtByte = byteOf(121, 2), .garbage = QByteArray(33, '\0')}},
    {"40 garbage bytes in the last record", {.garbageAtByte = byteOf(200, 20), .garbage = randomBytes(40, 2)}},
    {"garbage in record 10 and a byte lost in record 130",
     {.lostByte = byteOf(130, 7), .garbageAtByte = byteOf(10, 12), .garbage = randomBytes(25, 3)}},
};

/// Bytes per millisecond on the line; 0 hands each reply over whole.
class MorvaSweepAtPace : public testing::TestWithParam<int>
{
};
INSTANTIATE_TEST_SUITE_P(LinePaces, MorvaSweepAtPace, testing::Values(0, 12, 64),
                         [](const auto& pace) { return "bytesPerMs" + std::to_string(pace.param); });

TEST_P(MorvaSweepAtPace, ASpoiledRecordCostsAFewNamedPointsAndNothingAfterIt)
{
    constexpr int kPoints = 201;
    for (const auto& [what, faults] : kLineFaults) {
        SCOPED_TRACE(what);
        // A reply that lost a byte is waited for until its time is up.
        Bench bench({}, kRealTimeouts);
        ASSERT_TRUE(bench.open());
        bench.emulator.setLinePacing(GetParam());
        const Sweep expected = bench.expected(1e6, 1e7, kPoints);
        const LogCapture log;
        bench.emulator.setFaults(faults);
        const Sweep faulted = bench.sweep(1e6, 1e7, kPoints);
        EXPECT_EQ(bench.error, "");
        EXPECT_FALSE(bench.emulator.bytesFaultPending());

        const auto [filled, named] = interpolatedPoints(log);
        EXPECT_LE(filled, 16);
        const QSet<int> wrong = wrongIndices(faulted, expected);
        EXPECT_TRUE(named.contains(wrong)) << "wrong " << listed(wrong) << ", interpolated " << listed(named);
        EXPECT_LT(largestError(bench.sweep(1e6, 1e7, kPoints), expected), kExact);
    }
}

TEST_P(MorvaSweepAtPace, AZeroSpanTakesNoMeasurementReadOutOfPlace)
{
    constexpr double kHz = 433e6;
    // Every record of a zero span has index 0, and so has a record read one byte off after a byte of its waves is
    // lost: only its check byte, which passes one such record in 256, tells it from a measurement.
    for (const int lost : {0, 9, 23}) {
        SCOPED_TRACE(testing::Message() << "lost byte " << lost << " of measurement 20");
        Bench bench({}, kRealTimeouts);
        ASSERT_TRUE(bench.open());
        bench.emulator.setLinePacing(GetParam());
        const SweepPoint measured = bench.rig.measure(kHz);
        bench.emulator.setFaults({.tamper = misreadRecordChecks(lost, 20), .lostByte = byteOf(20, lost)});
        const Sweep faulted = bench.sweep(kHz, 0, 50);
        EXPECT_EQ(bench.error, "");
        EXPECT_FALSE(bench.emulator.bytesFaultPending());
        EXPECT_GE(faulted.size(), 40);
        for (qsizetype i = 0; i < faulted.size(); ++i) {
            EXPECT_THAT(faulted[i].s11, IsNear(measured.s11, kExact)) << "measurement " << i;
            EXPECT_THAT(faulted[i].s21, IsNear(measured.s21, kExact)) << "measurement " << i;
        }
    }
}

/// A zero-span record, the same bytes in every measurement, that also checks when read `late` bytes late (early when
/// negative): its spare bytes are chosen so. The port-2 wave's imaginary part is 0 and the spare bytes before 29 are
/// too, so read up to 4 bytes off, its index field holds zeros.
QByteArray recordThatChecksWhenReadOff(int late, Complex s11, double s21)
{
    const QByteArray plain = MorvaEmulator::record(0, 1e8, 1e8 * s11, 1e8 * s21);
    const int from = (late + 32) % 32;
    for (int spare = 0; spare < 0x10000; ++spare) {
        QByteArray record = plain;
        qToLittleEndian(quint16(spare), record.data() + 29);
        record[31] = char(checkByte(record));
        const QByteArray off = record.sliced(from) + record.first(from);
        if (checkByte(off) == quint8(off[31]))
            return record;
    }
    return {};
}

TEST_P(MorvaSweepAtPace, AZeroSpanOfIdenticalRecordsTakesNoMeasurementReadOutOfPlace)
{
    constexpr double kHz = 100.000023e6;
    constexpr int kPoints = 40;
    const Complex s11(-0.29, -0.15);
    constexpr double kS21 = 0.4;
    // Every record carries index 0 and the same bytes, so the records after a fault, read where the records before
    // had them begin, are all the same bytes, and may all check. Replies of 8 records: record 15 ends one, 16 begins
    // the next. A device that takes 30 ms a point leaves the line quiet after every record.
    const std::tuple<const char*, int, double, MorvaFaults> cases[] = {
        {"lost at the start of a record", 1, 0, {.lostByte = byteOf(10, 0)}},
        {"lost in the spare bytes", 1, 0, {.lostByte = byteOf(10, 30)}},
        {"lost in the spare bytes, read early", -1, 0, {.lostByte = byteOf(10, 29)}},
        {"lost at the end of a reply", -1, 0, {.lostByte = byteOf(15, 31)}},
        {"doubled in the spare bytes", -1, 0, {.doubledByte = byteOf(10, 27)}},
        {"doubled at the end of a reply", -1, 0, {.doubledByte = byteOf(15, 31)}},
        {"doubled at the start of a reply", 1, 0, {.doubledByte = byteOf(16, 0)}},
        {"flipped in a wave", -1, 0, {.flippedByte = byteOf(10, 5)}},
        {"flipped in the index", -1, 0, {.flippedByte = byteOf(12, 24)}},
        {"5 garbage bytes", -1, 0, {.garbageAtByte = byteOf(10, 20), .garbage = randomBytes(5)}},
        {"32 garbage bytes", 1, 0, {.garbageAtByte = byteOf(11, 8), .garbage = randomBytes(32, 2)}},
        {"40 garbage bytes between two replies",
         -2,
         0,
         {.garbageAtByte = byteOf(16, 0), .garbage = randomBytes(40, 3)}},
        {"a reply that stops inside a record until the next read", 13, 0, {.stallAtByte = byteOf(10, 13)}},
        {"lost, from a slow device", 1, 30, {.lostByte = byteOf(10, 0)}},
        {"doubled, from a slow device", -1, 30, {.doubledByte = byteOf(10, 27)}},
        {"a stop inside a record, from a slow device", 13, 30, {.stallAtByte = byteOf(10, 13)}},
        // A pause that leaves the line quiet where a record would end.
        {"doubled, then a pause of 10 ms at the end of a reply",
         -1,
         0,
         {.doubledByte = byteOf(10, 27), .pauseAtByte = byteOf(15, 31), .pauseMs = 10}},
        {"doubled, then a pause of 30 ms at the end of a reply",
         -1,
         0,
         {.doubledByte = byteOf(10, 27), .pauseAtByte = byteOf(15, 31), .pauseMs = 30}},
        {"doubled, then a pause of 200 ms at the end of a reply",
         -1,
         0,
         {.doubledByte = byteOf(10, 27), .pauseAtByte = byteOf(15, 31), .pauseMs = 200}},
        {"lost, then a pause of 3 s", 1, 0, {.lostByte = byteOf(10, 0), .pauseAtByte = byteOf(12, 1), .pauseMs = 3000}},
        // Two faults in one reply of 8 records, which leave its count whole.
        {"lost and doubled in one reply", 1, 0, {.lostByte = byteOf(17, 3), .doubledByte = byteOf(21, 14)}},
        {"doubled and lost in one reply", -1, 0, {.lostByte = byteOf(22, 9), .doubledByte = byteOf(17, 30)}},
        // A record as well formed as the others, but for another measurement.
        {"an extra record",
         1,
         0,
         {.garbageAtByte = byteOf(12, 0), .garbage = MorvaEmulator::record(0, 1e8, {5e7, 1e7}, 2e7)}},
    };
    for (const auto& [what, late, msPerPoint, lineFault] : cases) {
        SCOPED_TRACE(testing::Message() << what << ", records that check " << late << " bytes late");
        const QByteArray same = recordThatChecksWhenReadOff(late, s11, kS21);
        ASSERT_EQ(same.size(), 32);
        Bench bench({}, kRealTimeouts);
        ASSERT_TRUE(bench.open());
        bench.emulator.setLinePacing(GetParam());
        bench.emulator.setPacing(msPerPoint);
        MorvaFaults fault = lineFault;
        fault.tamper = [&same](int, QByteArray& records) { records = same; };
        bench.emulator.setFaults(fault);
        // The partial lists, which the program draws, as well as the sweep.
        Sweep shown;
        bench.vna.setSweepCallbacks(
            {.cancelCheck = {}, .partialGate = {}, .partialSink = [&shown](const Sweep& soFar) { shown += soFar; }});
        const Sweep faulted = bench.sweep(kHz, 0, kPoints);
        EXPECT_EQ(bench.error, "");
        EXPECT_FALSE(bench.emulator.bytesFaultPending());
        EXPECT_GE(faulted.size(), kPoints / 2);
        shown += faulted;
        int wrong = 0;
        for (const SweepPoint& point : shown)
            wrong += point.freq != kHz || std::abs(point.s11 - s11) > kExact || std::abs(point.s21 - kS21) > kExact;
        EXPECT_EQ(wrong, 0);
    }
}

TEST_P(MorvaSweepAtPace, AZeroSpanWaitsOutAPauseInsideARecord)
{
    constexpr double kHz = 433e6;
    constexpr int kPoints = 40;
    Bench bench({}, kRealTimeouts);
    ASSERT_TRUE(bench.open());
    bench.emulator.setLinePacing(GetParam());
    // Longer than a read waits: the sweep waits for the rest, as a linear one does.
    bench.emulator.setFaults({.pauseAtByte = byteOf(12, 2), .pauseMs = 3000});
    EXPECT_LT(largestError(bench.sweep(kHz, 0, kPoints), bench.expected(kHz, 0, kPoints)), kExact);
    EXPECT_EQ(bench.error, "");
    EXPECT_FALSE(bench.emulator.pausePending());
}

/// Gives the record with index 257 a reference phase that makes the top byte of its port-2 wave's imaginary part 1,
/// and spare bytes with which the record still checks when read with its byte at `doubled` sent twice. Read so, its
/// index field holds that top byte and the index's low byte: 257 again. The ratios, the measurement, stay.
std::function<void(int, QByteArray&)> misreadRecordKeepsItsIndex(int doubled)
{
    return [doubled](int index, QByteArray& records) {
        if (index != 257)
            return;
        const auto wave = [&records](int at) {
            return Complex(qFromLittleEndian<qint32>(records.constData() + at),
                           qFromLittleEndian<qint32>(records.constData() + at + 4));
        };
        const Complex s11 = wave(8) / wave(0);
        const Complex s21 = wave(16) / wave(0);
        // The imaginary part of the port-2 wave: 1.5 × 2^24.
        const Complex reference = std::polar(3.0 * 0x1p24 / std::abs(s21), std::numbers::pi / 6 - std::arg(s21));
        records = MorvaEmulator::record(index, reference, s11 * reference, s21 * reference);
        // Read so, byte 29 closes the fold over the first 31 bytes and byte 30, zero, is taken for the check byte.
        QByteArray misread = records.first(doubled + 1) + records.mid(doubled, 31 - doubled);
        misread[30] = '\0';
        records[29] = char(checkByte(misread) ^ quint8(records[30]));
        records[31] = char(checkByte(records));
    };
}

TEST_P(MorvaSweepAtPace, ARecordReadOutOfPlaceIsNotPlacedForAnIndexThatItHappensToRead)
{
    constexpr int kPoints = 1001;
    for (const int doubled : {0, 12, 20}) {
        SCOPED_TRACE(testing::Message() << "doubled byte " << doubled << " of record 257");
        Bench bench({}, kRealTimeouts);
        ASSERT_TRUE(bench.open());
        bench.emulator.setLinePacing(GetParam());
        const Sweep expected = bench.expected(1e6, 1e6, kPoints);
        bench.emulator.setFaults({.tamper = misreadRecordKeepsItsIndex(doubled)});
        EXPECT_LT(largestError(bench.sweep(1e6, 1e6, kPoints), expected), kExact);
        const LogCapture log;
        bench.emulator.setFaults({.tamper = misreadRecordKeepsItsIndex(doubled), .doubledByte = byteOf(257, doubled)});
        const QSet<int> wrong = wrongIndices(bench.sweep(1e6, 1e6, kPoints), expected);
        EXPECT_EQ(bench.error, "");
        const auto [filled, named] = interpolatedPoints(log);
        EXPECT_LE(filled, 16);
        EXPECT_TRUE(named.contains(wrong)) << "wrong " << listed(wrong) << ", interpolated " << listed(named);
    }
}

TEST_P(MorvaSweepAtPace, GarbageBeforeTheIndexDoesNotLendARecordReadOffItsTrueIndex)
{
    // The 32 bytes that end where record 498 ends hold the end of the burst and then the record's own index and check
    // byte; with these bytes they also pass the check, as one such read in 256 does, and record 499 follows them.
    constexpr int kPoints = 1001;
    Bench bench({}, kRealTimeouts);
    ASSERT_TRUE(bench.open());
    bench.emulator.setLinePacing(GetParam());
    const Sweep expected = bench.expected(1e6, 1e6, kPoints);
    const LogCapture log;
    bench.emulator.setFaults({.garbageAtByte = byteOf(498, 24), .garbage = hex("7c9d3ba26bc9e5")});
    const QSet<int> wrong = wrongIndices(bench.sweep(1e6, 1e6, kPoints), expected);
    EXPECT_EQ(bench.error, "");
    const auto [filled, named] = interpolatedPoints(log);
    EXPECT_LE(filled, 16);
    EXPECT_TRUE(named.contains(wrong)) << "wrong " << listed(wrong) << ", interpolated " << listed(named);
}

TEST(MorvaSweep, ALargestSweepNamesThePointsThatItFills)
{
    constexpr int kPoints = 65535;
    Bench bench({}, kRealTimeouts);
    ASSERT_TRUE(bench.open());
    const Sweep expected = bench.expected(1e6, 1e5, kPoints);
    const LogCapture log;
    bench.emulator.setFaults({.lostByte = byteOf(1490, 9), .flippedByte = byteOf(5, 2)});
    const QSet<int> wrong = wrongIndices(bench.sweep(1e6, 1e5, kPoints), expected);
    EXPECT_EQ(bench.error, "");
    const auto [filled, named] = interpolatedPoints(log);
    EXPECT_LE(filled, 16);
    EXPECT_TRUE(named.contains(wrong)) << "wrong " << listed(wrong) << ", interpolated " << listed(named);
}

TEST(MorvaSweep, WaitsForASlowDevice)
{
    Bench bench;
    ASSERT_TRUE(bench.open());
    bench.emulator.setPacing(2.0);
    EXPECT_LT(largestError(bench.sweep(1e6, 1e7, 101), bench.expected(1e6, 1e7, 101)), kExact);
    EXPECT_GE(bench.vna.stats().lastSweepMs, 200.0);
}

TEST(MorvaSweep, NeedsMoreThanHalfOfThePoints)
{
    Bench bench;
    ASSERT_TRUE(bench.open());
    const auto sweepWith = [&bench](int goodPoints) {
        bench.emulator.setFaults({.tamper = [goodPoints](int index, QByteArray& records) {
            if (index >= goodPoints)
                records = MorvaEmulator::record(index, 0, 1, 1);
        }});
        return bench.sweep(1e6, 1e6, 101);
    };
    const LogCapture log;
    const Sweep half = sweepWith(51);
    ASSERT_EQ(half.size(), 101);
    EXPECT_EQ(bench.error, "");
    EXPECT_THAT(half.last().s21, IsNear(bench.rig.measure(51e6).s21, kExact));
    EXPECT_THAT(log.lines(LogLevel::Warning),
                Contains("MorvaVNA sweep: interpolated 50 of 101 points (idx 51 52 53 54 55 56 57 58 59 60 61 62 63 64 "
                         "65 66 67 68 69 70 71 72 73 74 75 76 77)"));

    EXPECT_THAT(sweepWith(50), IsEmpty());
    EXPECT_EQ(bench.error, "device stopped answering (51 of 101 points missing)");
    EXPECT_EQ(bench.vna.stats().badChecksums, 0);
}

TEST(MorvaSweep, GarbageEndsAfterTwelveReads)
{
    Bench bench;
    ASSERT_TRUE(bench.open());
    bench.emulator.setFaults({.tamper = [](int index, QByteArray& records) { records = randomBytes(45, index); }});
    EXPECT_THAT(bench.sweep(1e6, 1e6, 401), IsEmpty());
    EXPECT_EQ(bench.error, "no data from the device (cable unplugged?)");
    EXPECT_EQ(bench.vna.stats().records, 12 * 16);
}

TEST(MorvaSweep, ZeroSpanTakesEveryGoodRecord)
{
    Bench bench({}, kRealTimeouts);
    ASSERT_TRUE(bench.open());
    bench.emulator.setFaults({.tamper = [count = 0](int, QByteArray& records) mutable {
        if (++count == 5)
            records = MorvaEmulator::record(0, 0, 1, 1) + QByteArray(32, 'x');
    }});
    EXPECT_LT(largestError(bench.sweep(433e6, 0, 50), bench.expected(433e6, 0, 50)), kExact);
    EXPECT_EQ(bench.emulator.registerValue(0x20, 2), 1);
    EXPECT_EQ(bench.vna.stats().badChecksums, 2);

    // One record in ten changed on the way: the others all count.
    bench.emulator.setFaults({.tamper = [count = 0](int, QByteArray& records) mutable {
        if (++count % 10 == 0)
            records[5] = char(records[5] ^ 0x40);
    }});
    EXPECT_LT(largestError(bench.sweep(433e6, 0, 101), bench.expected(433e6, 0, 101)), kExact);
    EXPECT_EQ(bench.vna.stats().badChecksums, 2 + 11);

    bench.emulator.setFaults({.pointLimit = 40});
    EXPECT_EQ(bench.sweep(433e6, 0, 101).size(), 40);
    EXPECT_EQ(bench.error, "");

    // A device slower than the wait for a quiet line, which is then quiet after every record.
    bench.emulator.setFaults({});
    bench.emulator.setPacing(30);
    EXPECT_LT(largestError(bench.sweep(433e6, 0, 24), bench.expected(433e6, 0, 24)), kExact);
}

class MorvaSweepOfStep : public testing::TestWithParam<double>
{
};
INSTANTIATE_TEST_SUITE_P(LinearAndZeroSpan, MorvaSweepOfStep, testing::Values(1e6, 0.0));

TEST_P(MorvaSweepOfStep, OffersPartialListsAndCanBeCancelled)
{
    Bench bench;
    ASSERT_TRUE(bench.open());
    Sweep partial;
    bench.vna.setSweepCallbacks({.cancelCheck = [&] { return !partial.isEmpty(); },
                                 .partialGate = [](int points) { return points > 40; },
                                 .partialSink = [&](const Sweep& soFar) { partial = soFar; }});
    EXPECT_THAT(bench.sweep(1e6, GetParam(), 101), IsEmpty());
    EXPECT_EQ(bench.error, "Sweep cancelled.");
    // In a linear sweep the last record of each read waits for the first of the next to confirm it; in zero span the
    // six reads of 8 records count once the line is quiet after them.
    EXPECT_LT(largestError(partial, bench.expected(1e6, GetParam(), GetParam() == 0.0 ? 48 : 47)), kExact);
}

TEST_P(MorvaSweepOfStep, APulledCableYieldsNoPoints)
{
    Bench bench;
    ASSERT_TRUE(bench.open());
    bench.vna.setSweepCallbacks({.cancelCheck = {},
                                 .partialGate = [](int points) { return points > 70; },
                                 .partialSink = [&](const Sweep&) { bench.host.unplug(); }});
    EXPECT_THAT(bench.sweep(1e6, GetParam(), 101), IsEmpty());
    EXPECT_EQ(bench.error, "device disappeared (cable unplugged?)");
    EXPECT_TRUE(bench.vna.connectionLost());
}

TEST(MorvaBootloader, ImageArrivesByteForByte)
{
    Bench bench(MorvaModel::bootloader());
    ASSERT_TRUE(bench.open());
    const QByteArray image = randomBytes(64 * 1024);
    QList<int> percents;
    ASSERT_TRUE(bench.vna.flashFirmware(
        image, [&](int percent) { percents.append(percent); }, &bench.error));
    bench.vna.close();

    EXPECT_TRUE(waitUntil([&] { return bench.emulator.restarted(); }));
    EXPECT_TRUE(bench.emulator.flash() == image);
    EXPECT_EQ(bench.emulator.flashedChunks(), 261);
    EXPECT_TRUE(std::ranges::is_sorted(percents));
    EXPECT_THAT(percents.mid(259), ElementsAre(99, 100));
}

TEST(MorvaBootloader, AFailedWriteLeavesTheDeviceInItsBootloader)
{
    for (const auto& [reply, got] : {std::pair{"1", "31"}, {"", "none"}}) {
        Bench bench(MorvaModel::bootloader(), kRealTimeouts);
        ASSERT_TRUE(bench.open());
        bench.emulator.setFaults({.wrongReplyFromByte = 600, .wrongReply = reply});
        EXPECT_FALSE(bench.vna.flashFirmware(randomBytes(2000), {}, &bench.error));
        EXPECT_EQ(bench.error, QString("The bootloader rejected the chunk at offset 504 (got 0x%1).").arg(got));
        bench.written();
        EXPECT_EQ(bench.emulator.flashedChunks(), 3);
        EXPECT_FALSE(bench.emulator.restarted());
    }
}

TEST(MorvaBootloader, RefusalsSendNothing)
{
    for (const auto& [model, image, text] : {std::tuple{MorvaModel(), "x", "The device is not in bootloader mode."},
                                             {MorvaModel::bootloader(), "", "The firmware file is empty."}}) {
        Bench bench(model);
        ASSERT_TRUE(bench.open());
        bench.written();
        EXPECT_FALSE(bench.vna.flashFirmware(image, {}, &bench.error));
        EXPECT_EQ(bench.error, text);
        EXPECT_EQ(bench.written(), "");
    }
}

} // namespace
