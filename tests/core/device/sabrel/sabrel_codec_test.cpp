/*
 * Checks the path from the device's byte stream to sweep points: packet framing, then payload
 * decoding, then the collector that gathers points into a sweep. The emulator supplies most of the
 * frames and payloads, and the driver's functions must read them back. The functions are called
 * directly, without a transport, and the tests share no state.
 */
#include "core/device/sabrel/sabrel_collector.h"
#include "core/device/sabrel/sabrel_packet.h"
#include "core/device/sabrel/sabrel_payloads.h"
#include "tests/support/complex_matchers.h"
#include "tests/support/printers.h"
#include "tests/support/sabrel_emulator.h"

using testing::ElementsAre;

namespace {

// The checksum is the last four bytes of a frame. Zeroing it shows which packet types pass without
// one: below, type 27 does and type 7 does not.
QByteArray withCrcZero(const QByteArray& frame)
{
    return frame.chopped(4) + QByteArray(4, '\0');
}

// All four S-parameters carry the same value, so reading back one of them tells which payload a
// point came from.
QByteArray pointAt(int index, double value)
{
    return SabrelEmulator::pointPayload(index, {1e6, value, value, value, value});
}

TEST(SabrelPacket, EncodesFramesAndSettings)
{
    EXPECT_EQ(packetCrc32(QByteArray("123456789")), 0xCBF43926);
    // After the start byte 5a comes the length of the whole frame, little-endian: 8 bytes for an
    // empty payload, made of this four-byte header and the checksum.
    EXPECT_EQ(encodePacket(SabrelPacketType::SetIdle).first(4), QByteArray::fromHex("5a080014"));
    EXPECT_EQ(encodePacket(SabrelPacketType::FirmwarePage, QByteArray(260, 'x')),
              SabrelEmulator::frame(6, QByteArray(260, 'x')));
    // Numbers are little-endian: 4501 is 0x1195 and so 9511, and -1000 is 0xfc18 and so 18fc,
    // which appears twice.
    EXPECT_EQ(encodeSweepSettings({100'000, 6'000'000'000, 4501, 1000, -1000, true}),
              QByteArray::fromHex("a086010000000000 00bca06501000000 9511 e8030000 18fc 0d 4100 18fc 0000"));
}

TEST(SabrelPacket, FindsTheGoodFramesHoweverTheStreamIsCut)
{
    // An intact frame lies inside one with a broken checksum. The outer frame must be dropped
    // whole; a scan resuming just past its start byte would deliver "hidden".
    QByteArray corrupt = SabrelEmulator::frame(25, SabrelEmulator::frame(25, "hidden"));
    corrupt.back() = char(~corrupt.back());
    const QByteArray tail = SabrelEmulator::frame(7).chopped(1);
    // The false headers claim lengths of 65535 and 7. The first must not leave the reader waiting
    // for more data, and the second is less than an empty frame needs.
    const QByteArray stream = QByteArray::fromHex("0102 5affff 5a0700") + SabrelEmulator::frame(5, "one") + corrupt +
                              withCrcZero(SabrelEmulator::frame(7, "unchecked")) +
                              withCrcZero(SabrelEmulator::frame(27, "two")) + "noise" + tail;
    for (int chunk = 1; chunk <= stream.size(); ++chunk) {
        QByteArray buffer;
        QByteArrayList payloads;
        qint64 badChecksums = 0;
        for (int offset = 0; offset < stream.size(); offset += chunk) {
            buffer += stream.mid(offset, chunk);
            for (SabrelPacket packet; extractPacket(&buffer, &packet, &badChecksums);)
                payloads.append(packet.payload);
        }
        EXPECT_THAT(payloads, ElementsAre("one", "two"));
        // The corrupt frame and the type 7 frame with a zero checksum count once each, however
        // often extraction is retried; noise and false headers do not count.
        EXPECT_EQ(badChecksums, 2);
        EXPECT_EQ(buffer, tail);
    }
}

TEST(SabrelPayloads, ReadsBothLayoutsOfTheDeviceInformation)
{
    const auto decode = [](int protocol, int bytes) -> std::optional<SabrelDeviceInfo> {
        const QByteArray payload = SabrelEmulator::infoPayload({.protocol = protocol, .hwId = 0xE0, .ports = 4});
        SabrelDeviceInfo info;
        return decodeDeviceInfo(payload.first(bytes), &info) ? std::optional(info) : std::nullopt;
    };
    // The emulator is given ID 0xE0 and 4 ports each time. Protocol 14 cut to 54 bytes loses the
    // port count, which falls back to 2; protocol 9 yields ID 1 and 2 ports.
    for (const auto& [protocol, bytes, hwId, ports] : {std::tuple{10, 55, 0xE0, 4}, {14, 54, 0xE0, 2}, {9, 57, 1, 2}}) {
        const SabrelDeviceInfo info = decode(protocol, bytes).value_or(SabrelDeviceInfo());
        EXPECT_EQ(
            std::tie(info.protocol, info.fwMajor, info.fwMinor, info.fwPatch, info.hwId, info.hwRevision, info.ports),
            std::tuple(protocol, 1, 6, 3, hwId, 'B', ports));
        EXPECT_EQ(std::tie(info.minHz, info.maxHz, info.minIfBandwidthHz, info.maxIfBandwidthHz, info.maxPoints,
                           info.minPowerCdbm, info.maxPowerCdbm),
                  std::tuple(100'000U, 6'000'000'000U, 10U, 50'000U, 4501, -4200, -150));
    }
    EXPECT_FALSE(decode(14, 53));
    EXPECT_FALSE(decode(9, 56));
    EXPECT_FALSE(decode(14, 1));
}

TEST(SabrelPayloads, RefusesDataPointsWithoutFourFiniteRatios)
{
    SabrelDatapoint good;
    // A payload is 12 bytes followed by 9 for each reading. The sizes stand for an empty payload,
    // a cut header, two readings, and three readings with a stray byte.
    for (const int bytes : {0, 11, 12 + 9 * 2, 12 + 9 * 3 + 1})
        EXPECT_FALSE(decodeDatapoint(QByteArray(bytes, '\0'), &good)) << bytes;
    ASSERT_TRUE(decodeDatapoint(pointAt(0, 0.5), &good));
    SweepPoint point;
    ASSERT_TRUE(datapointToSweepPoint(good, &point));

    // The emulator's readings: forward reference, S11, S21, S12, S22, reverse reference.
    const std::function<void(SabrelDatapoint&)> spoilers[] = {
        [](SabrelDatapoint& datapoint) { datapoint.readings.resize(3); },
        [](SabrelDatapoint& datapoint) { datapoint.readings[5].value = 1e-21; },
        [](SabrelDatapoint& datapoint) { datapoint.readings[0].value = qQNaN(); },
        [](SabrelDatapoint& datapoint) { datapoint.readings[2].value = qInf(); },
        [](SabrelDatapoint& datapoint) { datapoint.readings[1].receivers = 0x03; }};
    for (const auto& spoil : spoilers) {
        // Each spoiler gets a fresh copy of a point known to convert, so a refusal can only come
        // from that one change.
        SabrelDatapoint datapoint = good;
        spoil(datapoint);
        EXPECT_FALSE(datapointToSweepPoint(datapoint, &point));
    }
}

TEST(SabrelCollector, TakesOnePassOrTheLatestOfEachPoint)
{
    // Each point's value is its place in the order of arrival.
    const auto collect = [](SabrelCollector::Source source, std::initializer_list<int> indices) {
        SabrelCollector collector(4, source);
        int arrival = 0;
        for (const int index : indices) {
            EXPECT_FALSE(collector.isComplete());
            collector.add(pointAt(index, arrival++));
        }
        EXPECT_TRUE(collector.isComplete());
        QList<int> values;
        for (const SweepPoint& point : collector.points())
            values.append(qRound(point.s22.real()));
        return values;
    };
    // The leading 2 and 3 do not count, as a pass starts at index 0. The 0 at arrival 5 starts
    // again and drops what was gathered. After that order is free, the repeated 2 keeps its first
    // value 6, index 4 is out of range, and the 3 at arrival 10 completes the pass.
    EXPECT_THAT(collect(SabrelCollector::Source::OneSweep, {2, 3, 0, 1, 3, 0, 2, 2, 4, 1, 3}),
                ElementsAre(5, 9, 6, 10));
    // No start is awaited here: the second 2 replaces the first, index 4 is ignored, and the sweep
    // is complete once each point has been seen.
    EXPECT_THAT(collect(SabrelCollector::Source::Latest, {2, 3, 2, 4, 0, 1}), ElementsAre(4, 5, 2, 1));
}

} // namespace
