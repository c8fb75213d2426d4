// A MorvaVNA serves its frames in order, so the replies that a sweep asked for and did not wait out arrive after the
// next sweep has begun. None of their points may end up in a later sweep, and no register, screen or probe reply that
// comes after its read gave up may be taken for a later reply.

#include "core/device/device_factory.h"
#include "core/device/morva/morva_vna.h"
#include "tests/support/complex_matchers.h"
#include "tests/support/emulated_devices.h"
#include "tests/support/kestel_emulator.h"
#include "tests/support/log_capture.h"
#include "tests/support/morva_emulator.h"
#include "tests/support/printers.h"
#include "tests/support/pty_host.h"
#include "tests/support/wait.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

/// The records' integers resolve 1e-8; each sweep's points lie this much further off than the last's.
constexpr double kExact = 1e-7;
constexpr Complex kMarkPerSweep{1e-3, 0.0};
/// The driver's own time-outs: a read of 16 records waits 2.64 s.
constexpr double kRealTimeouts = 1.0;

constexpr double kStartHz = 1e6;
constexpr double kStepHz = 1e7;

struct MarkedDevice
{
    explicit MarkedDevice(const MorvaModel& model = {})
        : emulator(rig, model)
        , vna(PtyHost::linkOptions(kRealTimeouts))
    {
        rig.setErrorBox(typicalErrors);
        emulator.setSweepMark(kMarkPerSweep);
    }

    /// What the device measures for its `sweep`th sweep, counted from 1.
    Sweep measuredFor(int sweep, int points)
    {
        Sweep expected;
        for (int i = 0; i < points; ++i) {
            const double hz = kStartHz + i * kStepHz;
            const SweepPoint raw = rig.measure(hz);
            expected.append(
                {hz, raw.s11 + double(sweep) * kMarkPerSweep, raw.s21 + double(sweep) * kMarkPerSweep, {}, {}});
        }
        return expected;
    }

    MeasurementRig rig;
    MorvaEmulator emulator;
    PtyHost host{emulator};
    MorvaVna vna;
};

/// The points that the interpolation warnings name, and how many they say were filled.
std::pair<int, QSet<int>> interpolatedPoints(const QStringList& warnings)
{
    static const QRegularExpression warning(R"(^MorvaVNA sweep: interpolated (\d+) of \d+ points \(idx ([\d ]*)\)$)");
    int filled = 0;
    QSet<int> named;
    for (const QString& line : warnings) {
        if (const QRegularExpressionMatch match = warning.match(line); match.hasMatch()) {
            filled += match.captured(1).toInt();
            for (const QString& index : match.captured(2).split(' ', Qt::SkipEmptyParts))
                named.insert(index.toInt());
        }
    }
    return {filled, named};
}

bool matches(const SweepPoint& actual, const SweepPoint& expected)
{
    return largestError({actual}, {expected}) < kExact;
}

/// One sweep as the driver returned it, with its warnings.
struct Outcome
{
    int sweep = 0;
    int sweepsBegun = 0;
    Sweep points;
    QString error;
    QStringList warnings;
};

Outcome sweepOnce(VnaDevice& vna, const MorvaEmulator& emulator, int sweep, int points)
{
    const LogCapture log;
    Outcome outcome;
    outcome.sweep = sweep;
    outcome.points = vna.sweep(kStartHz, kStartHz + kStepHz * (points - 1), points, &outcome.error);
    outcome.sweepsBegun = emulator.sweepsBegun();
    outcome.warnings = log.lines(LogLevel::Warning);
    return outcome;
}

/// Sweeps the device so many times in a row, as continuous sweeping does.
QList<Outcome> sweepInARow(MarkedDevice& device, int sweeps, int points)
{
    QList<Outcome> outcomes;
    for (int sweep = 1; sweep <= sweeps; ++sweep)
        outcomes.append(sweepOnce(device.vna, device.emulator, sweep, points));
    return outcomes;
}

/// Expects the sweep's own points, of which at most `mostFilled` may be filled in and named so, or one of the driver's
/// failures. Returns whether the sweep gave points.
bool expectItsOwnPoints(MarkedDevice& device, const Outcome& outcome, int points, int mostFilled = 16)
{
    SCOPED_TRACE(testing::Message() << "sweep " << outcome.sweep);
    if (outcome.points.isEmpty()) {
        static const QRegularExpression failure(
            R"(^(no data from the device \(cable unplugged\?\)|device stopped answering \(\d+ of \d+ points missing\))$)");
        EXPECT_TRUE(failure.match(outcome.error).hasMatch()) << outcome.error.toStdString();
        return false;
    }
    // A device that still serves a reply holds back the FIFO reset of a sweep that fails.
    EXPECT_EQ(outcome.sweepsBegun, outcome.sweep);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.points.size(), points);
    if (outcome.points.size() != points)
        return true;

    QList<Sweep> earlier;
    for (int sweep = 0; sweep < outcome.sweep; ++sweep)
        earlier.append(device.measuredFor(sweep, points));
    const Sweep own = device.measuredFor(outcome.sweep, points);
    QSet<int> wrong;
    int stale = 0;
    for (int i = 0; i < points; ++i) {
        EXPECT_DOUBLE_EQ(outcome.points[i].freq, own[i].freq);
        stale +=
            int(std::ranges::any_of(earlier, [&](const Sweep& sweep) { return matches(outcome.points[i], sweep[i]); }));
        if (!matches(outcome.points[i], own[i]))
            wrong.insert(i);
    }
    EXPECT_EQ(stale, 0) << "points measured for an earlier sweep";
    const auto [filled, named] = interpolatedPoints(outcome.warnings);
    EXPECT_LE(filled, mostFilled);
    // The warning names the first points that it fills, as many as fit.
    EXPECT_TRUE(named.contains(wrong) || (named.size() < filled && wrong.size() <= filled))
        << "wrong " << testing::PrintToString(wrong.values()) << ", interpolated "
        << testing::PrintToString(named.values());
    return true;
}

struct Pause
{
    int bytesPerMs = 0;
    int pauseMs = 0;
    int record = 0; ///< of the sweep, in whose bytes the device stops
    int offset = 0; ///< within that record
};

/// Replies paced at so many bytes a millisecond (0: whole), with one pause inside a reply longer than a read waits:
/// in the first record of a sweep, in the third read's reply and in the last record.
class MorvaOwedReplies : public testing::TestWithParam<Pause>
{
};
INSTANTIATE_TEST_SUITE_P(LinePacesAndPauses, MorvaOwedReplies,
                         testing::Values(Pause{0, 4000, 40, 7}, Pause{1, 4000, 40, 7}, Pause{12, 4000, 40, 7},
                                         Pause{64, 4000, 40, 7}, Pause{0, 10000, 40, 7}, Pause{1, 10000, 40, 7},
                                         Pause{12, 10000, 40, 7}, Pause{64, 10000, 40, 7}, Pause{12, 10000, 0, 3},
                                         Pause{64, 10000, 0, 3}, Pause{12, 10000, 100, 20}, Pause{64, 10000, 100, 20}),
                         [](const auto& info) {
                             return "bytesPerMs" + std::to_string(info.param.bytesPerMs) + "Pause" +
                                    std::to_string(info.param.pauseMs) + "msInRecord" +
                                    std::to_string(info.param.record);
                         });

TEST_P(MorvaOwedReplies, APauseInsideAReplyLeavesNoPointInALaterSweep)
{
    constexpr int kPoints = 101;
    MarkedDevice device;
    ASSERT_TRUE(device.vna.open(device.host.portName(), nullptr));
    device.emulator.setLinePacing(GetParam().bytesPerMs);
    device.emulator.setFaults(
        {.pauseAtByte = qint64(GetParam().record) * 32 + GetParam().offset, .pauseMs = GetParam().pauseMs});
    const QList<Outcome> outcomes = sweepInARow(device, 4, kPoints);
    EXPECT_FALSE(device.emulator.pausePending());
    for (const Outcome& outcome : outcomes)
        expectItsOwnPoints(device, outcome, kPoints);
    // Once the pause is over, the sweeps are whole again.
    EXPECT_LT(largestError(outcomes.last().points, device.measuredFor(outcomes.last().sweep, kPoints)), kExact);
}

constexpr int kOwingSweepPoints = 201;

/// Opens the device and sweeps it once. The sweep gives up on a pause and fills the points that it lacks; the rest of
/// its replies are still on their way after it.
void sweepLeavingRepliesOwed(MarkedDevice& device)
{
    ASSERT_TRUE(device.vna.open(device.host.portName(), nullptr));
    device.emulator.setLinePacing(64);
    device.emulator.setFaults({.pauseAtByte = 150 * 32, .pauseMs = 20000});
    expectItsOwnPoints(device, sweepOnce(device.vna, device.emulator, 1, kOwingSweepPoints), kOwingSweepPoints,
                       kOwingSweepPoints / 2);
    ASSERT_TRUE(device.emulator.pausePending());
}

TEST(MorvaOwedReplies, ARegisterReadAfterASweepThatLeftRepliesOwedReadsTheRegister)
{
    constexpr int kPoints = kOwingSweepPoints;
    MarkedDevice device;
    ASSERT_NO_FATAL_FAILURE(sweepLeavingRepliesOwed(device));
    EXPECT_DOUBLE_EQ(device.vna.batteryVoltage(), MorvaModel().batteryMv / 1000.0);
    EXPECT_EQ(device.vna.serialNumber(), "0000002a-deadbeef-01020304");
    EXPECT_FALSE(device.emulator.pausePending());
    expectItsOwnPoints(device, sweepOnce(device.vna, device.emulator, 2, kPoints), kPoints);
}

constexpr auto kSerial = "0000002a-deadbeef-01020304";
constexpr double kBatteryVolts = MorvaModel().batteryMv / 1000.0;
/// How long the driver waits on a quiet line for the replies that the device still owes.
constexpr int kLongestWaitMs = 12000;

/// The bytes named by hex digits.
QByteArray hex(const char* digits)
{
    return QByteArray::fromHex(digits);
}

/// Reads the battery and the serial number, in this order or the other. Each is the device's own, or none where
/// `mayBeNone`.
void expectOwnRegisters(VnaDevice& vna, bool mayBeNone, bool serialFirst = false)
{
    const auto battery = [&] {
        const double volts = vna.batteryVoltage();
        EXPECT_TRUE(volts == kBatteryVolts || (mayBeNone && volts == 0.0)) << "battery " << volts << " V";
    };
    const auto serial = [&] {
        const QString serial = vna.serialNumber();
        EXPECT_TRUE(serial == kSerial || (mayBeNone && serial.isEmpty())) << "serial " << serial.toStdString();
    };
    if (serialFirst)
        serial();
    battery();
    if (!serialFirst)
        serial();
}

/// Opens the device again through the factory, as the program does after a failure, as often as that fails with the
/// driver's text for a device that has not sent what it owes, up to `mostFailures` times.
std::unique_ptr<VnaDevice> reopen(const MarkedDevice& device, int mostFailures)
{
    for (int failures = 0; failures <= mostFailures; ++failures) {
        QString error;
        std::unique_ptr<VnaDevice> vna = openDevice(
            device.host.portName(), &error, {.link = PtyHost::linkOptions(kRealTimeouts), .makeUsbTransport = {}});
        if (vna) {
            EXPECT_EQ(vna->kind(), DeviceKind::Morva);
            EXPECT_EQ(vna->info().name, "MorvaVNA");
            EXPECT_EQ(std::tie(vna->info().fwMajor, vna->info().fwMinor, vna->info().protocol),
                      std::tuple(MorvaModel().firmwareMajor, MorvaModel().firmwareMinor, MorvaModel().protocol));
            return vna;
        }
        static const QRegularExpression owed(
            R"(^(no data from the device \(cable unplugged\?\)|the device has not finished an earlier reply)$)");
        EXPECT_TRUE(owed.match(error).hasMatch()) << error.toStdString();
    }
    ADD_FAILURE() << "the device is not found again";
    return nullptr;
}

/// The device's own points, all of them.
void expectWholeSweep(MarkedDevice& device, VnaDevice& vna, int sweep)
{
    constexpr int kPoints = 101;
    const Outcome outcome = sweepOnce(vna, device.emulator, sweep, kPoints);
    EXPECT_EQ(outcome.error, "");
    EXPECT_LT(largestError(outcome.points, device.measuredFor(sweep, kPoints)), kExact);
}

/// A register or INDICATE reply in which the device stops for longer than a read waits, or than the driver waits for
/// what it owes.
struct LateReply
{
    const char* name;
    const char* frame; ///< the start of the frame whose reply pauses, in hex
    qint64 atByte;
    int pauseMs;
    bool reopenFirst = false; ///< the program opens the device again right after the read that gave up

    friend void PrintTo(const LateReply& late, std::ostream* out) { *out << late.name; }
};

class MorvaLateRegisterReply : public testing::TestWithParam<LateReply>
{
};
INSTANTIATE_TEST_SUITE_P(
    Replies, MorvaLateRegisterReply,
    testing::Values(
        LateReply{"FirstSerialWord2500ms", "12d0", 0, 2500}, LateReply{"FirstSerialWord5s", "12d0", 0, 5000},
        LateReply{"SecondSerialWord2500ms", "12d4", 0, 2500}, LateReply{"SecondSerialWord5s", "12d4", 0, 5000},
        LateReply{"LastSerialWord2500ms", "12d8", 0, 2500}, LateReply{"LastSerialWord5s", "12d8", 0, 5000},
        LateReply{"Battery2500ms", "115c", 0, 2500}, LateReply{"Battery5s", "115c", 0, 5000},
        // Beyond the cases above: inside a word, the takeover's INDICATE, with the
        // reopen before any other read, and longer than the driver waits for what
        // it owes.
        LateReply{"InsideTheSecondSerialWord2500ms", "12d4", 2, 2500},
        LateReply{"InsideTheSecondSerialWord5s", "12d4", 2, 5000}, LateReply{"InsideTheBattery5s", "115c", 1, 5000},
        LateReply{"TakeoverIndicate2500ms", "0d", 0, 2500}, LateReply{"TakeoverIndicate5s", "0d", 0, 5000},
        LateReply{"Battery2500msThenReopened", "115c", 0, 2500, true},
        LateReply{"Battery5sThenReopened", "115c", 0, 5000, true},
        LateReply{"LastSerialWord5sThenReopened", "12d8", 0, 5000, true},
        LateReply{"SecondSerialWord20s", "12d4", 0, 20000},
        LateReply{"InsideTheBattery20sThenReopened", "115c", 1, 20000, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(MorvaLateRegisterReply, NoLaterExchangeTakesItForItsOwn)
{
    const LateReply& late = GetParam();
    const bool withinTheWait = late.pauseMs < kLongestWaitMs;
    MarkedDevice device;
    ASSERT_TRUE(device.vna.open(device.host.portName(), nullptr));
    device.emulator.setFaults({.pausedReplyTo = hex(late.frame), .replyPauses = {{late.atByte, late.pauseMs}}});
    // The exchange that gives up on it, then the other register first, since the same register's late reply would be
    // right by chance.
    const bool battery = hex(late.frame).startsWith(hex("115c"));
    if (hex(late.frame) == hex("0d")) {
        // The takeover that the program asks for before each request.
        device.vna.resume();
        device.vna.pause();
    } else if (battery) {
        const double volts = device.vna.batteryVoltage();
        EXPECT_TRUE(volts == kBatteryVolts || volts == 0.0) << "battery " << volts << " V";
    } else {
        const QString serial = device.vna.serialNumber();
        EXPECT_TRUE(serial == kSerial || serial.isEmpty()) << "serial " << serial.toStdString();
    }

    std::unique_ptr<VnaDevice> reopened;
    if (late.reopenFirst) {
        device.vna.close();
        reopened = reopen(device, withinTheWait ? 0 : 1);
        ASSERT_NE(reopened, nullptr);
    }
    VnaDevice& vna = reopened ? *reopened : device.vna;
    expectOwnRegisters(vna, !withinTheWait, battery);
    expectOwnRegisters(vna, false);
    if (!late.reopenFirst) {
        device.vna.close();
        reopened = reopen(device, 0);
        ASSERT_NE(reopened, nullptr);
    }
    EXPECT_FALSE(device.emulator.pausePending());
    expectWholeSweep(device, *reopened, 1);
}

TEST(MorvaOwedReplies, AReplyThatStopsRightAfterBytesLikeTheFencesAnswerIsWaitedFor)
{
    // The last word of this device's serial number reads as four answers to INDICATE. Its reply comes after the read
    // gave up on it, and the device stops right after it, before it answers the frames that the next exchange sends
    // to find where what it owes ends: a quiet line there proves nothing.
    MorvaModel model;
    model.serial[2] = 0x32323232;
    const QString serial = "0000002a-deadbeef-32323232";
    const double volts = model.batteryMv / 1000.0;
    for (const int afterMs : {500, 3000, 20000}) {
        SCOPED_TRACE(afterMs);
        MarkedDevice device(model);
        ASSERT_TRUE(device.vna.open(device.host.portName(), nullptr));
        device.emulator.setFaults({.pausedReplyTo = hex("12d8"), .replyPauses = {{0, 2500}, {4, afterMs}}});
        EXPECT_EQ(device.vna.serialNumber(), "");
        const double battery = device.vna.batteryVoltage();
        EXPECT_TRUE(battery == volts || battery == 0.0) << "battery " << battery << " V";
        const QString again = device.vna.serialNumber();
        EXPECT_TRUE(again == serial || again.isEmpty()) << again.toStdString();
        EXPECT_DOUBLE_EQ(device.vna.batteryVoltage(), volts);
        EXPECT_EQ(device.vna.serialNumber(), serial);
        EXPECT_FALSE(device.emulator.pausePending());
        device.vna.close();
        const std::unique_ptr<VnaDevice> reopened = reopen(device, 0);
        ASSERT_NE(reopened, nullptr);
        expectWholeSweep(device, *reopened, 1);
    }
}

/// An INDICATE or identity reply at opening in which the device stops for longer than the driver waits.
class MorvaLateReplyAtOpening : public testing::TestWithParam<LateReply>
{
};
INSTANTIATE_TEST_SUITE_P(Replies, MorvaLateReplyAtOpening,
                         testing::Values(LateReply{"Indicate2500ms", "0d", 0, 2500},
                                         LateReply{"Indicate5s", "0d", 0, 5000},
                                         LateReply{"Variant2500ms", "10f0", 0, 2500},
                                         LateReply{"FirmwareMinor5s", "10f4", 0, 5000},
                                         LateReply{"HardwareRevision20s", "10f2", 0, 20000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(MorvaLateReplyAtOpening, TheDeviceIsFoundAgain)
{
    const LateReply& late = GetParam();
    MarkedDevice device;
    device.emulator.setFaults({.pausedReplyTo = hex(late.frame), .replyPauses = {{late.atByte, late.pauseMs}}});
    QString error;
    if (device.vna.open(device.host.portName(), &error)) {
        // Only a thread woken late could have taken the reply in time.
        EXPECT_EQ(device.vna.info().name, "MorvaVNA");
    } else {
        EXPECT_EQ(error, "Timeout: received 0 of 1 bytes");
    }
    device.vna.close();
    const std::unique_ptr<VnaDevice> reopened = reopen(device, late.pauseMs < kLongestWaitMs ? 0 : 1);
    ASSERT_NE(reopened, nullptr);
    EXPECT_FALSE(device.emulator.pausePending());
    expectOwnRegisters(*reopened, false);
    expectWholeSweep(device, *reopened, 1);
}

/// How many bytes wait on the terminal for the program to read them. None are read.
int bytesWaiting(const QString& port)
{
    const int terminal = ::open(QFile::encodeName(port).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    int count = 0;
    if (terminal >= 0) {
        ioctl(terminal, FIONREAD, &count);
        ::close(terminal);
    }
    return count;
}

TEST(MorvaOwedReplies, AProbeAnswerThatComesAfterTheProbesGaveUpIsNotTakenForTheNextOne)
{
    // The device answers the probe's INDICATE, and the line ending of the console's question, once both probes have
    // given up and the port is closed. The answers wait on the line for the next attempt to open the device.
    MarkedDevice device;
    device.emulator.setFaults({.pausedReplyTo = hex("0d"), .replyPauses = {{0, 5000}}});
    QString error;
    EXPECT_EQ(openDevice(device.host.portName(), &error,
                         {.link = PtyHost::linkOptions(kRealTimeouts), .makeUsbTransport = {}}),
              nullptr);
    EXPECT_EQ(error, "Unrecognised device on " + device.host.portName() + '.');
    ASSERT_TRUE(waitUntil([&] { return bytesWaiting(device.host.portName()) == 2; }));

    // The next probe is answered at once, the driver's first INDICATE only after a while, and every reply after it
    // later still. An attempt that took the late answers for its own would read its own answers to INDICATE as the
    // identity, however soon the device sent them, since none of them is on the line before it asks.
    device.emulator.setFaults({.pausedReplyTo = hex("0d"), .replyPauses = {{0, 3000}}, .pausedReplySkips = 1});
    const std::unique_ptr<VnaDevice> vna =
        openDevice(device.host.portName(), &error, {.link = PtyHost::linkOptions(), .makeUsbTransport = {}});
    ASSERT_NE(vna, nullptr) << error.toStdString();
    EXPECT_FALSE(device.emulator.pausePending());
    EXPECT_EQ(vna->info().name, "MorvaVNA");
    EXPECT_EQ(std::tie(vna->info().fwMajor, vna->info().fwMinor, vna->info().hwId),
              std::tuple(MorvaModel().firmwareMajor, MorvaModel().firmwareMinor, MorvaModel().hardwareRevision));
    expectOwnRegisters(*vna, false);
}

constexpr qint64 kScreenHeader = 5;
constexpr int kScreenPixels = MorvaEmulator::kScreenWidth * MorvaEmulator::kScreenHeight;

/// The emulator's own screen, as the driver converts it.
QByteArray emulatorsScreen()
{
    return hex("0000ff") + hex("ff0000").repeated(kScreenPixels - 1);
}

/// The screen that the emulator sends, with the four bytes that answer the driver's fence in place of two red pixels
/// at byte `at` of the pixels.
QByteArray screenWithFenceAnswerAt(qint64 at)
{
    QByteArray pixels = hex("001F") + hex("F800").repeated(kScreenPixels - 1);
    pixels.replace(at, 4, "2222");
    return hex("4001 f000 10") + pixels;
}

/// A screen reply that the capture gives up on, or cannot take. `screen`: what the device sends, empty for its own.
struct LateScreen
{
    const char* name;
    QList<ReplyPause> pauses;
    QByteArray screen = {};
    int bytesPerMs = 0;

    friend void PrintTo(const LateScreen& late, std::ostream* out) { *out << late.name; }
};

class MorvaLateScreen : public testing::TestWithParam<LateScreen>
{
};
INSTANTIATE_TEST_SUITE_P(
    Replies, MorvaLateScreen,
    testing::Values(
        // Longer than the capture waits: it gives up.
        LateScreen{"HeaderCutShort", {{2, 20000}}}, LateScreen{"HeaderCutShortOnAUsbLink", {{2, 20000}}, {}, 64},
        LateScreen{"PixelsCutShort", {{kScreenHeader + 1000, 20000}}},
        // Then the pixels that it still owes hold the fence's answer, and the device stops right after them.
        LateScreen{"PixelsCutShortThenLikeTheFencesAnswer",
                   {{kScreenHeader + 1000, 20000}, {kScreenHeader + 2000, 3000}},
                   screenWithFenceAnswerAt(1996)},
        LateScreen{"HeaderCutShortThenPixelsLikeTheFencesAnswer",
                   {{2, 20000}, {kScreenHeader + 2000, 3000}},
                   screenWithFenceAnswerAt(1996)},
        // A header that the capture refuses, with pixels after it.
        LateScreen{"AnOtherPixelFormat", {}, hex("4001 f000 18") + hex("00ff00").repeated(kScreenPixels), 64}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(MorvaLateScreen, NoLaterExchangeTakesItsPixels)
{
    const LateScreen& late = GetParam();
    MarkedDevice device;
    ASSERT_TRUE(device.vna.open(device.host.portName(), nullptr));
    device.emulator.setLinePacing(late.bytesPerMs);
    device.emulator.setFaults({.screen = late.screen, .pausedReplyTo = hex("20ee"), .replyPauses = late.pauses});
    Screenshot shot;
    QString error;
    EXPECT_FALSE(device.vna.screenshot(&shot, &error));
    static const QRegularExpression failure(
        R"(^(Timeout: received \d+ of (5|153600) bytes|Unsupported screenshot pixel format: 24 bits)$)");
    EXPECT_TRUE(failure.match(error).hasMatch()) << error.toStdString();

    expectOwnRegisters(device.vna, false);
    device.vna.close();
    const std::unique_ptr<VnaDevice> reopened = reopen(device, 0);
    ASSERT_NE(reopened, nullptr);
    EXPECT_FALSE(device.emulator.pausePending());
    expectWholeSweep(device, *reopened, 1);
    device.emulator.setFaults({});
    ASSERT_TRUE(reopened->screenshot(&shot, &error)) << error.toStdString();
    EXPECT_TRUE(shot.rgb == emulatorsScreen());
}

TEST(MorvaOwedReplies, PixelsStillOwedThatLookLikeAnotherDevicesAnswerAreWaitedFor)
{
    // The pixels that the capture gave up on hold the fence's answer, where the device stops for a second, and then
    // what another device would answer to the proof that follows. Only the device's answer to the same frames sent
    // again tells the two apart: the pixels go on.
    QByteArray pixels = hex("001F") + hex("F800").repeated(kScreenPixels - 1);
    pixels.replace(1996, 15, hex("32323232") + morva::proofFor({2, 1, 4, 2, 7}).answer);
    MarkedDevice device;
    ASSERT_TRUE(device.vna.open(device.host.portName(), nullptr));
    device.emulator.setFaults({.screen = hex("4001 f000 10") + pixels,
                               .pausedReplyTo = hex("20ee"),
                               .replyPauses = {{kScreenHeader + 1000, 17000}, {kScreenHeader + 2000, 1000}}});
    Screenshot shot;
    QString error;
    EXPECT_FALSE(device.vna.screenshot(&shot, &error));

    EXPECT_DOUBLE_EQ(device.vna.batteryVoltage(), kBatteryVolts);
    EXPECT_FALSE(device.vna.connectionLost());
    EXPECT_FALSE(device.emulator.pausePending());
    expectOwnRegisters(device.vna, false);
    expectWholeSweep(device, device.vna, 1);
}

TEST(MorvaOwedReplies, AScreenCaptureAfterASweepThatLeftRepliesOwedShowsTheScreen)
{
    MarkedDevice device;
    ASSERT_NO_FATAL_FAILURE(sweepLeavingRepliesOwed(device));
    Screenshot shot;
    QString error;
    EXPECT_TRUE(device.vna.screenshot(&shot, &error)) << error.toStdString();
    EXPECT_EQ(std::tie(shot.width, shot.height), std::tuple(MorvaEmulator::kScreenWidth, MorvaEmulator::kScreenHeight));
    EXPECT_TRUE(shot.rgb == emulatorsScreen());
    EXPECT_FALSE(device.emulator.pausePending());
    expectItsOwnPoints(device, sweepOnce(device.vna, device.emulator, 2, kOwingSweepPoints), kOwingSweepPoints);
}

TEST(MorvaOwedReplies, AScreenOfUnknownSizeStillOnItsWayFailsTheNextExchangeWithAClearText)
{
    // Longer than the capture and then the wait for what it owes: the header is cut short, so its size is not known.
    MarkedDevice device;
    ASSERT_TRUE(device.vna.open(device.host.portName(), nullptr));
    device.emulator.setFaults({.pausedReplyTo = hex("20ee"), .replyPauses = {{2, 30000}}});
    Screenshot shot;
    QString error;
    EXPECT_FALSE(device.vna.screenshot(&shot, &error));
    EXPECT_EQ(error, "Timeout: received 2 of 5 bytes");
    EXPECT_FALSE(device.vna.screenshot(&shot, &error));
    EXPECT_EQ(error, "the device has not finished an earlier reply");

    expectOwnRegisters(device.vna, false);
    EXPECT_FALSE(device.emulator.pausePending());
    ASSERT_TRUE(device.vna.screenshot(&shot, &error)) << error.toStdString();
    EXPECT_TRUE(shot.rgb == emulatorsScreen());
    expectWholeSweep(device, device.vna, 1);
}

/// A pause longer than the driver waits for the replies that it owes: the sweep fails, and the program, which takes
/// the device for lost, opens it again through the factory, as often as that fails, and sweeps on.
class MorvaLongPause : public testing::TestWithParam<Pause>
{
};
INSTANTIATE_TEST_SUITE_P(Pauses, MorvaLongPause, testing::Values(Pause{64, 25000, 150, 0}, Pause{64, 60000, 200, 0}),
                         [](const auto& info) {
                             return "Pause" + std::to_string(info.param.pauseMs) + "msInRecord" +
                                    std::to_string(info.param.record);
                         });

TEST_P(MorvaLongPause, NoSweepAfterItTakesAPointOfAnEarlierOne)
{
    constexpr int kPoints = 201;
    constexpr int kMostSweeps = 12;
    MarkedDevice device;
    ASSERT_TRUE(device.vna.open(device.host.portName(), nullptr));
    device.emulator.setLinePacing(GetParam().bytesPerMs);
    device.emulator.setFaults(
        {.pauseAtByte = qint64(GetParam().record) * 32 + GetParam().offset, .pauseMs = GetParam().pauseMs});

    VnaDevice* vna = &device.vna;
    std::unique_ptr<VnaDevice> reopened;
    int failures = 0;
    bool wholeAfterThePause = false;
    for (int sweep = 1; sweep <= kMostSweeps && !wholeAfterThePause;) {
        if (vna == nullptr) {
            QString error;
            reopened = openDevice(device.host.portName(), &error,
                                  {.link = PtyHost::linkOptions(kRealTimeouts), .makeUsbTransport = {}});
            vna = reopened.get();
            if (vna == nullptr) {
                EXPECT_EQ(error, "no data from the device (cable unplugged?)");
            }
            continue;
        }
        const Outcome outcome = sweepOnce(*vna, device.emulator, sweep++, kPoints);
        if (!expectItsOwnPoints(device, outcome, kPoints, kPoints / 2)) {
            ++failures;
            vna->close();
            vna = nullptr;
            continue;
        }
        wholeAfterThePause = !device.emulator.pausePending() &&
                             largestError(outcome.points, device.measuredFor(outcome.sweep, kPoints)) < kExact;
    }
    EXPECT_TRUE(wholeAfterThePause);
    EXPECT_GE(failures, 1) << "a sweep waited out a pause longer than the driver waits";
}

/// One device on a port, then another plugged in in its place under the same name.
class SwappedDevice : public Emulator
{
public:
    SwappedDevice(Emulator& before, Emulator& after)
        : before_(before)
        , after_(after)
    {
    }

    void swap()
    {
        const auto guard = lock();
        swapped_ = true;
    }

private:
    Emulator& current() { return swapped_ ? after_ : before_; }
    QByteArray receive(const QByteArray& bytes) override { return current().exchange(bytes); }
    QByteArray produce() override { return current().poll(); }

    Emulator& before_;
    Emulator& after_;
    bool swapped_ = false;
};

TEST(MorvaOwedReplies, AConsoleInThePlaceOfADeviceThatOwedRepliesIsFoundAndTheDebtForgotten)
{
    MeasurementRig rig;
    MorvaEmulator morva(rig);
    KestelEmulator kestel(rig);
    SwappedDevice port(morva, kestel);
    PtyHost host(port);
    const LinkOptions options = PtyHost::linkOptions(kRealTimeouts);
    {
        MorvaVna vna(options);
        ASSERT_TRUE(vna.open(host.portName(), nullptr));
        morva.setLinePacing(64);
        morva.setFaults({.pauseAtByte = 150 * 32, .pauseMs = 60000});
        QString error;
        EXPECT_EQ(vna.sweep(kStartHz, kStartHz + kStepHz * 200, 201, &error).size(), 201);
    }
    ASSERT_TRUE(MorvaVna::owesReplies(host.portName()));
    port.swap();

    QString error;
    const std::unique_ptr<VnaDevice> opened =
        openDevice(host.portName(), &error, {.link = options, .makeUsbTransport = {}});
    ASSERT_NE(opened, nullptr) << error.toStdString();
    EXPECT_EQ(opened->kind(), DeviceKind::Kestel);
    EXPECT_FALSE(MorvaVna::owesReplies(host.portName()));
}

/// A unit of the family that takes the place of one that owed replies, and how that one left the port.
struct Successor
{
    enum class Leaving {
        PulledWhileOpen,      ///< its cable was pulled while the driver had it open
        PulledAfterClosing,   ///< the driver closed it, and then its cable was pulled
        ReplacedAfterClosing, ///< the other took its place behind the port, which stayed
        ReplacedWhileOpen,    ///< the same while the driver had it open
    };

    const char* name;
    MorvaModel model;
    Leaving leaving;
    bool screenOwed = false; ///< it owed pixels of a screen, which may be any bytes; else a sweep's records

    friend void PrintTo(const Successor& successor, std::ostream* out) { *out << successor.name; }
};

MorvaModel anotherUnit()
{
    MorvaModel model;
    ++model.firmwareMinor;
    model.serial = {0x51, 0xC0FFEE00, 0x0A0B0C0D};
    model.batteryMv = 4120;
    return model;
}

MorvaModel otherVariant()
{
    MorvaModel model = anotherUnit();
    model.hardwareRevision = 4;
    return model;
}

class MorvaSuccessor : public testing::TestWithParam<Successor>
{
};
using enum Successor::Leaving;
INSTANTIATE_TEST_SUITE_P(
    Units, MorvaSuccessor,
    testing::Values(Successor{"AnotherUnitPulledWhileOpen", anotherUnit(), PulledWhileOpen},
                    Successor{"AnotherUnitPulledAfterClosing", anotherUnit(), PulledAfterClosing},
                    Successor{"AnotherUnitReplacedAfterClosing", anotherUnit(), ReplacedAfterClosing},
                    Successor{"AnotherUnitReplacedWhileOpen", anotherUnit(), ReplacedWhileOpen},
                    Successor{"BootloaderPulledWhileOpen", MorvaModel::bootloader(), PulledWhileOpen},
                    Successor{"BootloaderPulledAfterClosing", MorvaModel::bootloader(), PulledAfterClosing},
                    Successor{"OtherVariantPulledWhileOpen", otherVariant(), PulledWhileOpen},
                    Successor{"OtherVariantReplacedAfterClosing", otherVariant(), ReplacedAfterClosing},
                    Successor{"SameUnitPulledWhileOpen", MorvaModel(), PulledWhileOpen},
                    Successor{"SameUnitPulledAfterClosing", MorvaModel(), PulledAfterClosing},
                    Successor{"AnotherUnitAfterAScreenPulledAfterClosing", anotherUnit(), PulledAfterClosing, true},
                    Successor{"AnotherUnitAfterAScreenReplacedWhileOpen", anotherUnit(), ReplacedWhileOpen, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(MorvaSuccessor, OpensAsItselfWithoutWaitingForWhatTheOneBeforeOwed)
{
    const Successor& successor = GetParam();
    MeasurementRig rig;
    rig.setErrorBox(typicalErrors);
    MorvaEmulator before(rig);
    MorvaEmulator after(rig, successor.model);
    SwappedDevice device(before, after);
    const QTemporaryDir folder;
    const QString port = folder.filePath("ttyACM0");
    std::optional<PtyHost> host(std::in_place, device, port);
    const LinkOptions options = PtyHost::linkOptions(kRealTimeouts);
    const auto plugInTheOther = [&] {
        host.reset();
        device.swap();
        host.emplace(device, port);
    };

    {
        MorvaVna vna(options);
        ASSERT_TRUE(vna.open(port, nullptr));
        before.setLinePacing(64);
        QString error;
        if (successor.screenOwed) {
            before.setFaults({.pausedReplyTo = hex("20ee"), .replyPauses = {{kScreenHeader + 1000, 60000}}});
            Screenshot shot;
            EXPECT_FALSE(vna.screenshot(&shot, &error));
        } else {
            before.setFaults({.pauseAtByte = 150 * 32, .pauseMs = 60000});
            EXPECT_EQ(vna.sweep(kStartHz, kStartHz + kStepHz * 200, 201, &error).size(), 201) << error.toStdString();
        }
        ASSERT_TRUE(before.pausePending());

        switch (successor.leaving) {
        case PulledWhileOpen:
            host.reset();
            vna.close();
            EXPECT_FALSE(MorvaVna::owesReplies(port));
            device.swap();
            host.emplace(device, port);
            break;
        case PulledAfterClosing:
            vna.close();
            EXPECT_TRUE(MorvaVna::owesReplies(port));
            plugInTheOther();
            break;
        case ReplacedAfterClosing:
            vna.close();
            EXPECT_TRUE(MorvaVna::owesReplies(port));
            device.swap();
            break;
        case ReplacedWhileOpen:
            // The device that the driver was opened for has gone, and it says so.
            device.swap();
            EXPECT_EQ(vna.batteryVoltage(), 0.0);
            EXPECT_TRUE(vna.connectionLost());
            EXPECT_EQ(vna.sweep(kStartHz, kStartHz + kStepHz * 100, 101, &error), Sweep());
            EXPECT_EQ(error, "device disappeared (cable unplugged?)");
            vna.close();
            EXPECT_FALSE(MorvaVna::owesReplies(port));
            break;
        }
    }

    QString error;
    const std::unique_ptr<VnaDevice> vna = openDevice(port, &error, {.link = options, .makeUsbTransport = {}});
    ASSERT_NE(vna, nullptr) << error.toStdString();
    EXPECT_FALSE(MorvaVna::owesReplies(port));
    const morva::Identity identity{successor.model.variant, successor.model.protocol, successor.model.hardwareRevision,
                                   successor.model.firmwareMajor, successor.model.firmwareMinor};
    const VnaInfo expected = morva::describe(identity);
    EXPECT_EQ(vna->info().name, expected.name);
    EXPECT_EQ(std::tie(vna->info().fwMajor, vna->info().fwMinor, vna->info().hwId, vna->info().maxPoints),
              std::tie(expected.fwMajor, expected.fwMinor, expected.hwId, expected.maxPoints));
    if (vna->maxPoints() == 0)
        return;

    const std::array<quint32, 3>& words = successor.model.serial;
    EXPECT_EQ(vna->serialNumber(), QString("%1-%2-%3")
                                       .arg(words[0], 8, 16, QChar('0'))
                                       .arg(words[1], 8, 16, QChar('0'))
                                       .arg(words[2], 8, 16, QChar('0')));
    EXPECT_DOUBLE_EQ(vna->batteryVoltage(), successor.model.batteryMv / 1000.0);
    Sweep truth;
    for (int i = 0; i < 101; ++i) {
        const SweepPoint raw = rig.measure(kStartHz + i * kStepHz);
        truth.append({raw.freq, raw.s11, raw.s21, {}, {}});
    }
    const Sweep points = vna->sweep(kStartHz, kStartHz + kStepHz * 100, 101, &error);
    EXPECT_EQ(error, "");
    EXPECT_LT(largestError(points, truth), kExact);
}

/// How many times the driver began to wait for what the device owes, in the bytes that it sent: each wait begins with
/// four INDICATEs, whose answers mark where the owed replies end.
int waitsBegun(const QByteArray& sent)
{
    const QByteArray fence = hex("0d0d0d0d");
    int waits = 0;
    for (qsizetype at = sent.indexOf(fence); at >= 0; at = sent.indexOf(fence, at + fence.size()))
        ++waits;
    return waits;
}

/// Where a device goes mute for good: in the middle of its battery reply, or at the INDICATE of a takeover.
struct Mute
{
    const char* name;
    const char* frame;
    qint64 atByte;

    friend void PrintTo(const Mute& mute, std::ostream* out) { *out << mute.name; }
};

class MorvaMute : public testing::TestWithParam<Mute>
{
};
INSTANTIATE_TEST_SUITE_P(Replies, MorvaMute,
                         testing::Values(Mute{"InTheBatteryReply", "115c", 1}, Mute{"AtTheTakeover", "0d", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(MorvaMute, EachRequestWaitsForWhatItOwesOnceAndFailsWithAClearText)
{
    constexpr auto kNoData = "no data from the device (cable unplugged?)";
    MeasurementRig rig;
    MorvaEmulator morva(rig);
    PtyHost host(morva);
    DeviceService service(emulatedDevices({PtyHost::linkOptions(kRealTimeouts), {}}));
    ASSERT_TRUE(service.openPort(host.portName()));
    // Each request takes the device over and hands it back when it ends.
    EXPECT_DOUBLE_EQ(service.batteryVoltage(), kBatteryVolts);
    morva.setFaults({.pausedReplyTo = hex(GetParam().frame),
                     .replyPauses = {{GetParam().atByte, std::numeric_limits<int>::max()}}});
    EXPECT_EQ(service.batteryVoltage(), 0.0);

    const auto expectOneWait = [&](const char* request, const std::function<void()>& make) {
        SCOPED_TRACE(request);
        morva.clearReceived();
        make();
        EXPECT_EQ(waitsBegun(morva.received()), 1);
    };
    expectOneWait("battery", [&] { EXPECT_EQ(service.batteryVoltage(), 0.0); });
    expectOneWait("screen", [&] {
        Screenshot shot;
        QString error;
        EXPECT_FALSE(service.screenshot(&shot, &error));
        EXPECT_EQ(error, kNoData);
    });
    expectOneWait("sweep", [&] {
        QString error;
        EXPECT_EQ(service.sweep({kStartHz, kStartHz + kStepHz * 100, 101}, &error), Sweep());
        EXPECT_EQ(error, kNoData);
    });
    expectOneWait("battery again", [&] { EXPECT_EQ(service.batteryVoltage(), 0.0); });
    service.shutdown();
}

TEST(MorvaOwedReplies, ARequestAfterATakeoverThatGaveUpWaitsForWhatIsOwedItself)
{
    // Handing the device back ends the request that the takeover was made for.
    MarkedDevice device;
    ASSERT_TRUE(device.vna.open(device.host.portName(), nullptr));
    device.vna.resume();
    device.emulator.setFaults({.pausedReplyTo = hex("115c"), .replyPauses = {{1, std::numeric_limits<int>::max()}}});
    EXPECT_EQ(device.vna.batteryVoltage(), 0.0);
    device.vna.pause();
    device.vna.resume();
    device.emulator.clearReceived();
    EXPECT_EQ(device.vna.batteryVoltage(), 0.0);
    EXPECT_EQ(waitsBegun(device.emulator.received()), 1);
}

TEST(MorvaOwedReplies, ADeviceSlowerThanAReadWaitsGivesItsOwnPointsOrFails)
{
    // 16 points take 3.2 s, longer than the 2.64 s that a read of them waits.
    constexpr int kPoints = 20;
    constexpr double kMsPerPoint = 200.0;
    MarkedDevice device;
    ASSERT_TRUE(device.vna.open(device.host.portName(), nullptr));
    device.emulator.setPacing(kMsPerPoint);
    int good = 0;
    for (const Outcome& outcome : sweepInARow(device, 3, kPoints))
        good += int(expectItsOwnPoints(device, outcome, kPoints));
    EXPECT_GE(good, 2);
}

TEST(MorvaOwedReplies, AZeroSpanLeavesNoMeasurementInALaterSweep)
{
    // Every record of a zero span carries index 0, so only the sweep's mark tells whose a measurement is.
    constexpr int kPoints = 40;
    for (const Pause pause : {Pause{12, 4000, 20, 5}, Pause{64, 10000, 20, 5}, Pause{0, 10000, 3, 0}}) {
        SCOPED_TRACE(testing::Message() << pause.bytesPerMs << " bytes/ms, a pause of " << pause.pauseMs << " ms");
        MarkedDevice device;
        ASSERT_TRUE(device.vna.open(device.host.portName(), nullptr));
        device.emulator.setLinePacing(pause.bytesPerMs);
        device.emulator.setFaults({.pauseAtByte = qint64(pause.record) * 32 + pause.offset, .pauseMs = pause.pauseMs});
        Sweep points;
        for (int sweep = 1; sweep <= 3; ++sweep) {
            SCOPED_TRACE(testing::Message() << "sweep " << sweep);
            QString error;
            points = device.vna.sweep(kStartHz, kStartHz, kPoints, &error);
            EXPECT_EQ(device.emulator.sweepsBegun(), sweep);
            if (points.isEmpty()) {
                // The link's own text, as for any zero span that gets nothing.
                static const QRegularExpression timeout(R"(^Timeout: received \d+ of \d+ bytes$)");
                EXPECT_TRUE(timeout.match(error).hasMatch()) << error.toStdString();
                continue;
            }
            EXPECT_LE(points.size(), kPoints);
            const SweepPoint own = device.measuredFor(sweep, 1).first();
            EXPECT_EQ(std::ranges::count_if(points, [&](const SweepPoint& point) { return !matches(point, own); }), 0);
        }
        EXPECT_FALSE(device.emulator.pausePending());
        EXPECT_EQ(points.size(), kPoints) << "the sweep after the pause is whole";
    }
}

} // namespace
