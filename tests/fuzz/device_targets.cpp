// What comes down the cable.

#include "core/base/units.h"
#include "core/device/kestel/kestel_protocol.h"
#include "core/device/morva/morva_collector.h"
#include "core/device/morva/morva_vna.h"
#include "core/device/sabrel/sabrel_collector.h"
#include "core/device/sabrel/sabrel_packet.h"
#include "core/device/sabrel/sabrel_payloads.h"
#include "core/device/screenshot.h"
#include "core/ecal/coefficients.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/support/kestel_emulator.h"
#include "tests/support/morva_emulator.h"
#include "tests/support/pty_host.h"
#include "tests/support/sabrel_cal_emulator.h"
#include "tests/support/sabrel_emulator.h"

#include <algorithm>
#include <optional>

namespace {

constexpr int kPoints = 4;
/// A size of read that fits no frame or record.
constexpr qsizetype kOddReadBytes = 13;

// Shared last step for sweeps from the device decoders. Finiteness comes first, so that a NaN or
// an infinity is reported as such before the analyses meet it.
void checkMeasured(const Sweep& sweep)
{
    require(std::ranges::all_of(sweep, [](const SweepPoint& point) { return isFinite(point); }), "points are finite");
    analyse(sweep);
}

// Feeds the stream in reads of `readBytes` and drains the whole packets before the next read. What
// extractPacket leaves in `buffer` is carried over, so a packet may span several reads. The step
// must be above zero unless the stream is empty: runPackets passes 0 for an empty input, and the
// loop then never starts.
QByteArrayList payloadsIn(const QByteArray& stream, qsizetype readBytes)
{
    QByteArrayList payloads;
    QByteArray buffer;
    qint64 badChecksums = 0;
    for (qsizetype at = 0; at < stream.size(); at += readBytes) {
        buffer += stream.mid(at, readBytes);
        for (SabrelPacket packet; extractPacket(&buffer, &packet, &badChecksums);)
            payloads.append(packet.payload);
    }
    return payloads;
}

bool runPackets(const QByteArray& input)
{
    const QByteArrayList payloads = payloadsIn(input, input.size());
    // One read of everything and many of 13 bytes must give the same payloads in the same order. A
    // parser that decided on a half-received packet would differ here.
    require(payloads == payloadsIn(input, kOddReadBytes), "it does not matter where the reads end");

    for (const auto source : {SabrelCollector::Source::OneSweep, SabrelCollector::Source::Latest}) {
        SabrelCollector collector(kPoints, source);
        // The type of the packet is not looked at: each payload goes to both decoders, whatever it
        // was framed as. The decoded info is dropped, since decodeDeviceInfo only has to cope with
        // the bytes.
        for (const QByteArray& payload : payloads) {
            SabrelDeviceInfo info;
            decodeDeviceInfo(payload, &info);
            collector.add(payload);
        }
        checkMeasured(collector.points().first(collector.contiguous()));
    }
    return !payloads.isEmpty();
}

QByteArrayList packetsSeeds()
{
    // A data point may carry a CRC of 0, which lets mutated payloads through to both decoders.
    const auto unchecked = [](const QByteArray& payload) {
        return SabrelEmulator::frame(SabrelEmulator::Point, payload).chopped(4) + QByteArray(4, '\0');
    };
    MeasurementRig rig;
    QByteArray sweep;
    // Points at 100, 200, 300 and 400 MHz, as many as the collectors in runPackets are made for.
    for (int i = 0; i < kPoints; ++i)
        sweep += unchecked(SabrelEmulator::pointPayload(i, rig.measure(1e8 * (i + 1))));
    // The second info payload travels in a frame marked Point, because `unchecked` builds no other
    // kind. It still reaches decodeDeviceInfo, since runPackets ignores the type.
    return {sweep, SabrelEmulator::frame(SabrelEmulator::Info, SabrelEmulator::infoPayload({})) +
                       unchecked(SabrelEmulator::infoPayload({.protocol = 9}))};
}

/// Each whole record as the emulator would send its waves and index.
QByteArray withCheckBytes(const QByteArray& records)
{
    QByteArray sealed;
    // A tail shorter than a record is dropped. Of each record only the waves at 0, 8 and 16 and
    // the index at 24 are carried over; the emulator supplies the other bytes, so mutated waves
    // come with a check byte that fits them.
    for (qsizetype at = 0; at + morva::kRecordBytes <= records.size(); at += morva::kRecordBytes) {
        const char* const record = records.data() + at;
        const auto wave = [record](int offset) {
            return Complex(qFromLittleEndian<qint32>(record + offset), qFromLittleEndian<qint32>(record + offset + 4));
        };
        sealed += MorvaEmulator::record(qFromLittleEndian<quint16>(record + 24), wave(0), wave(8), wave(16));
    }
    return sealed;
}

bool collectRecords(const QByteArray& bytes)
{
    // Long enough for a record to be too far ahead of the sweep.
    constexpr morva::Grid kGrid{1'000'000, 1000, 80};
    morva::Collector collector(kGrid);
    morva::RecordStream stream;
    // Reads of 13 bytes split every 32-byte record. The first arrives as bytes 0 to 12, 13 to 25
    // and 26 to 38, and the last of these reads already holds 7 bytes of the second record.
    for (qsizetype at = 0; at < bytes.size(); at += kOddReadBytes) {
        for (const morva::Record& record : stream.feed(bytes.mid(at, kOddReadBytes)))
            collector.add(record);
    }
    const Sweep placed = collector.placedPoints();
    require(placed.size() + collector.missing() == kGrid.points, "a point is placed or missing");
    checkMeasured(placed);
    collector.fillGaps();
    // The comparison needs missing() to go on counting the undelivered points after fillGaps has
    // run, rather than drop to 0. With nothing placed there is nothing to interpolate from, so no
    // filling is demanded.
    require(placed.isEmpty() || collector.tally().interpolated == collector.missing(), "every gap is filled");
    return !placed.isEmpty();
}

bool runFifo(const QByteArray& input)
{
    // The sealed copy is run for its promises alone; whether the input counts as accepted depends
    // on the raw bytes.
    collectRecords(withCheckBytes(input));
    return collectRecords(input);
}

QByteArrayList fifoSeeds()
{
    QByteArray records;
    // Index 1 comes twice, 2 is skipped and 79 leaps far ahead of 4, so one seed holds a
    // duplicate, a short gap and a long one.
    for (const int index : {0, 1, 1, 3, 4, 79})
        records += MorvaEmulator::record(index, {1e6, 2e5}, {3e5, -1e4 * index}, {5e4, 7e5});
    return {records};
}

/// A zero span of identical records, which tell nothing of where they begin, with one fault on the line: a byte
/// lost, sent twice or changed, or bytes gained. The input is the fault, its place, the line's pace, the records'
/// first 31 bytes and the bytes gained.
struct ZeroSpanCase
{
    static constexpr int kRecords = 16;
    static constexpr qsizetype kHeaderBytes = 4;
    static constexpr qsizetype kRecordContent = morva::kRecordBytes - 1;

    // Leaves `record` empty unless there are 4 header bytes and 31 of content, 35 in all. The
    // header is indexed only after that check.
    explicit ZeroSpanCase(const QByteArray& input)
    {
        if (input.size() < kHeaderBytes + kRecordContent)
            return;
        record = input.mid(kHeaderBytes, kRecordContent);
        // Completes the record with a check byte that fits its content, so mutated content still
        // makes a consistent record. Only the low 8 bits are kept at each step: a first byte of 0
        // turns 0x46 into 0x46 ^ 0x8D = 0xCB.
        quint8 check = 0x46;
        for (const char byte : record)
            check = quint8(check ^ (2 * check + 1) ^ quint8(byte));
        record += char(check);

        const auto wave = [this](int at) {
            return Complex(qFromLittleEndian<qint32>(record.constData() + at),
                           qFromLittleEndian<qint32>(record.constData() + at + 4));
        };
        // The first wave is the divisor, so it must not be zero, and the index must be 0. In the
        // seeds, waves of 1e8, -2.9e7 - 1.5e7i and 4e7 give S11 = -0.29 - 0.15i and S21 = 0.4.
        if (wave(0) != Complex() && qFromLittleEndian<quint16>(record.constData() + 24) == 0)
            sent = {wave(8) / wave(0), wave(16) / wave(0)};

        // Low byte first, wrapped to the 16 * 32 = 512 bytes of the sweep. The seeds' 4b 01 is
        // 0x014B = 331, which is byte 11 of record 10, both counted from 0.
        const qint64 at = (quint8(input[1]) | quint8(input[2]) << 8) % (kRecords * morva::kRecordBytes);
        // A remainder of 0 takes the default branch: a line without a fault.
        switch (quint8(input[0]) % 5) {
        case 1:
            faults.lostByte = at;
            break;
        case 2:
            faults.doubledByte = at;
            break;
        case 3:
            faults.flippedByte = at;
            break;
        case 4:
            faults.garbageAtByte = at;
            faults.garbage = input.mid(kHeaderBytes + kRecordContent, 64);
            break;
        default:
            break;
        }
        bytesPerMs = quint8(input[3]) % 2 == 0 ? 0 : 64;
    }

    QByteArray record; ///< empty when the input is too short for one
    /// S11 and S21 of the record, when it is a measurement.
    std::optional<std::pair<Complex, Complex>> sent;
    MorvaFaults faults;
    int bytesPerMs = 0;
};

// Drives MorvaVna over a pseudo-terminal against the emulator, with the sweep's start and stop at
// one frequency. A sweep that comes back short or empty is acceptable, and `error` is not
// examined; a wrong measurement is what breaks a promise.
bool runZeroSpan(const QByteArray& input)
{
    const ZeroSpanCase zeroSpan(input);
    if (zeroSpan.record.isEmpty())
        return false;

    MeasurementRig rig;
    MorvaEmulator emulator(rig);
    const PtyHost host(emulator);
    MorvaVna vna(PtyHost::linkOptions(1.0));
    require(vna.open(host.portName(), nullptr), "the emulator opens");
    // Pace and faults are set once the device is open, so they cannot disturb the opening, which
    // is required to succeed.
    emulator.setLinePacing(zeroSpan.bytesPerMs);
    MorvaFaults faults = zeroSpan.faults;
    // The lambda refers to `zeroSpan`, which is declared before the emulator and so outlives it.
    faults.tamper = [&zeroSpan](int, QByteArray& records) { records = zeroSpan.record; };
    emulator.setFaults(faults);
    constexpr double kHz = 433e6;
    QString error;
    const Sweep measured = vna.sweep(kHz, kHz, ZeroSpanCase::kRecords, &error);
    checkMeasured(measured);
    require(measured.size() <= ZeroSpanCase::kRecords, "no more measurements than were asked for");
    require(std::ranges::all_of(measured,
                                [&zeroSpan](const SweepPoint& point) {
                                    // Compared without tolerance, so the driver must arrive at the
                                    // same quotients as ZeroSpanCase. If `sent` is empty, even one
                                    // measurement breaks the promise.
                                    return zeroSpan.sent && point.freq == kHz && point.s11 == zeroSpan.sent->first &&
                                           point.s21 == zeroSpan.sent->second;
                                }),
            "every measurement is the one that the device sent");
    return !measured.isEmpty();
}

QByteArrayList zeroSpanSeeds()
{
    const QByteArray content = MorvaEmulator::record(0, 1e8, {-2.9e7, -1.5e7}, 4e7).first(ZeroSpanCase::kRecordContent);
    QByteArrayList seeds;
    for (const char fault : {0, 1, 2, 3, 4}) {
        QByteArray seed = QByteArray(1, fault) + QByteArray::fromHex("4b0101") + content;
        // The gained bytes form a complete record of their own, with S11 = 0.5 and S21 = 0.2.
        // Taking it for a measurement would break the promise in runZeroSpan.
        if (fault == 4)
            seed += MorvaEmulator::record(0, 1e8, 5e7, 2e7);
        seeds.append(seed);
    }
    return seeds;
}

bool runConsole(const QByteArray& input)
{
    sniffImageFormat(input);
    rgb565ToRgb888(input, 64);

    // The same lines go to all the reply parsers below, whichever command they might answer, so
    // each one also meets replies meant for the others.
    const QStringList lines = kestelReplyLines(input, "version");
    const bool large = isLargeKestel(lines);
    const SweepMethod method = parseKestelVersion(lines).sweepMethod();
    const QList<KestelIfBandwidth> bandwidths = kestelIfBandwidthTable(parseKestelBandwidth(lines).baseHz);
    const double volts = parseKestelBattery(lines);
    require(std::isfinite(volts) && volts >= 0, "the battery has a voltage");

    const KestelSweepData data{parseKestelFrequencies(lines), parseKestelPairs(lines), parseKestelPairs(lines, 2)};
    const Sweep sweep = data.toSweep(50'000, 900'000'000, kPoints);
    checkMeasured(sweep);
    // Accepted when at least one parser found something beyond its fallback. An empty input has to
    // fail all five tests.
    return large || method != SweepMethod::Sweep || !bandwidths.isEmpty() || volts > 0 || !sweep.isEmpty();
}

QByteArrayList consoleSeeds()
{
    MeasurementRig rig;
    KestelEmulator device(rig, KestelModel::large());
    QByteArrayList replies;
    for (const QByteArray command : {"info", "version", "bandwidth", "vbat", "scan 1000000 9000000 4 0b110"})
        replies.append(device.exchange(command + '\r').mid(command.size()));
    return replies;
}

bool runCoefficients(const QByteArray& input)
{
    const ecal::Block block = ecal::parseCoefficients(QString::fromUtf8(input).split('\n'), "P1_OPEN");
    if (block.status != ecal::BlockStatus::Ok) {
        require(!block.error.isEmpty(), "a refusal has a reason");
        return false;
    }
    const ecal::Coefficients& table = block.coefficients;
    const QList<double>& freqs = table.frequencyHz;
    // greater_equal also finds equal neighbours, so 1e6 followed by 1e6 breaks the promise just as
    // a fall does.
    require(std::ranges::adjacent_find(freqs, std::greater_equal()) == freqs.end(), "frequencies rise");
    for (const QList<Complex>& column : table.columns) {
        require(allFinite(column) && (column.isEmpty() || column.size() == freqs.size()), "a column is whole");
        // Empty columns are looked up too, and the results are dropped. freqs.last() relies on an
        // Ok block having at least one row.
        for (const double hz : {0.0, 1e9, freqs.last() / 2, freqs.last()})
            table.interpolate(column, hz);
    }
    return true;
}

QByteArrayList coefficientsSeeds()
{
    SabrelCalEmulator module;
    module.setRows(1e6, 3e9, 3);
    return {module.exchange(":COEFF:GET? FACTORY P1_OPEN\r\n"), module.exchange(":COEFF:GET? FACTORY P12_THROUGH\r\n")};
}

} // namespace

// The fuzzer matches `--target=` and `--seed=` against these names, so renaming one changes its
// command line.
std::vector<FuzzTarget> deviceTargets()
{
    return {{"packets", runPackets, packetsSeeds},
            {"fifo", runFifo, fifoSeeds},
            {"zero-span", runZeroSpan, zeroSpanSeeds},
            {"console", runConsole, consoleSeeds},
            {"coefficients", runCoefficients, coefficientsSeeds}};
}
