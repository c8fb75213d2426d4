/*
 * Runs the real KestelVna driver over a pseudo terminal against an emulated console and compares
 * its results with the measurement rig behind that console. The rig supplies both the emulator's
 * readings and the expected values, so a difference arises on the way through the protocol or the
 * driver. The emulator also records the commands it receives; the first three belong to opening,
 * and tests that compare commands skip them. Failures are provoked by changing a reply, muting the
 * device or unplugging it while a command is unanswered.
 */
#include "core/device/kestel/kestel_vna.h"
#include "tests/support/complex_matchers.h"
#include "tests/support/kestel_emulator.h"
#include "tests/support/log_capture.h"
#include "tests/support/printers.h"
#include "tests/support/pty_host.h"

#include <QDateTime>

using testing::ElementsAre;
using testing::Pair;

namespace {

constexpr auto kTimeout = "Timeout waiting for the device prompt.";
// One version for each sweep method: below 0.2.0 the driver uses sweep, from there scan, and from
// 0.7.1 scan with a mask.
constexpr auto kSweepVersion = "0.1.5";
constexpr auto kScanVersion = "0.4.0";
constexpr auto kMaskVersion = "1.2.3";

KestelModel withVersion(const QString& version)
{
    KestelModel model;
    model.version = version;
    return model;
}

/// The real driver, open on an emulated device.
struct Desk
{
    // The error box makes raw readings differ from the true values; without it a sweep could not
    // show whether the device's calibration was applied.
    explicit Desk(const KestelModel& model = {})
        : device(rig, model)
    {
        rig.setErrorBox(typicalErrors);
        EXPECT_TRUE(vna.open(host.portName(), &error));
    }

    /// 1 to 101 MHz in steps of 1 MHz.
    Sweep sweep() { return vna.sweep(1e6, 101e6, 101, &error); }

    // Uses the frequencies of sweep(): 100 steps from 1 to 101 MHz. Calibrated points are the
    // rig's true values, others its raw readings. The last two parameters stay empty, as in the
    // driver's result.
    Sweep expected(bool calibrated = false)
    {
        Sweep points;
        for (int megahertz = 1; megahertz <= 101; ++megahertz) {
            const SweepPoint point = calibrated ? rig.truth(megahertz * 1e6) : rig.measure(megahertz * 1e6);
            points.append({point.freq, point.s11, point.s21, {}, {}});
        }
        return points;
    }

    /// Leaves the command unanswered and then hangs up, which ends the driver's wait as its time-out would.
    void dieAt(const QString& prefix)
    {
        // Set before the thread starts, so the command cannot be answered in the meantime.
        device.hangAt(prefix);
        killer = std::jthread([this, prefix](const std::stop_token& stop) {
            // Opening has already sent commands, so last() has an entry to read. The stop token
            // ends the loop if the awaited command is never sent.
            while (!stop.stop_requested() && !device.commands().last().startsWith(prefix))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            host.unplug();
        });
    }

    // The order of these members matters: the emulator measures with the rig, the host serves the
    // emulator, and the driver opens the host's port.
    MeasurementRig rig;
    KestelEmulator device;
    PtyHost host{device};
    KestelVna vna{PtyHost::linkOptions()};
    QString error;
    // Declared last and so destroyed first: its destructor stops and joins the thread while the
    // device and the host that it uses still exist.
    std::jthread killer;
};

} // namespace

TEST(KestelVna, ReadsTheIdentity)
{
    const LogCapture log;
    const Desk desk(KestelModel::large());
    VnaInfo expected;
    expected.name = "KestelVNA-R9";
    expected.fwMajor = 1;
    expected.fwMinor = 2;
    expected.maxPoints = 401;
    expected.fullRangeMaxHz = 1.5e9;
    EXPECT_EQ(desk.vna.info(), expected);
    EXPECT_THAT(log.lines(LogLevel::Info),
                ElementsAre("KestelVNA-R9 (fw 1.2.0, max 401 points, IF bandwidth 8000 Hz, method scan mask)"));
}

TEST(KestelVna, DoesNotOpenAMuteDevice)
{
    MeasurementRig rig;
    KestelEmulator device(rig);
    device.setMute(true);
    const PtyHost host(device);
    QString error;
    // The factor shortens the driver's time-outs, so the test does not sit through the full wait.
    EXPECT_FALSE(KestelVna(PtyHost::linkOptions(0.002)).open(host.portName(), &error));
    EXPECT_EQ(error, kTimeout);
}

TEST(KestelVna, SweepsByAllThreeMethods)
{
    const std::pair<QString, QStringList> cases[] = {
        {kSweepVersion, {"sweep 1000000 101000000 101", "frequencies", "data 0", "data 1"}},
        {kScanVersion, {"scan 1000000 101000000 101", "frequencies", "data 0", "data 1"}},
        {kMaskVersion, {"scan 1000000 101000000 101 0b001", "scan 1000000 101000000 101 0b1110"}},
    };
    for (const auto& [version, commands] : cases) {
        SCOPED_TRACE(version.toStdString());
        Desk desk(withVersion(version));
        // Replies arrive in pieces of 61 bytes, which cut through lines, so the driver has to join
        // them again.
        desk.host.setFragmentSize(61);
        EXPECT_LT(largestError(desk.sweep(), desk.expected()), 1e-8);
        EXPECT_EQ(desk.error, "");
        // Compared before the second sweep, whose commands would be added to the same list.
        EXPECT_EQ(desk.device.commands().sliced(3), commands);

        desk.vna.setUseDeviceCalibration(true);
        // Only the firmware with the scan mask can deliver calibrated values; the other two return
        // raw readings although calibration was asked for.
        EXPECT_LT(largestError(desk.sweep(), desk.expected(version == kMaskVersion)), 1e-8);
    }
}

// 5000 points are cut to the 101 of this model and 1 is raised to 2. The start of 10000.5 Hz is
// rounded to 10001.
TEST(KestelVna, AsksOnlyForPointsThatTheDeviceHas)
{
    Desk desk;
    EXPECT_EQ(desk.vna.sweep(1e6, 2e6, 5000, &desk.error).size(), 101);
    EXPECT_THAT(sweepFrequencies(desk.vna.sweep(10000.5, 1.9e9, 1, &desk.error)), ElementsAre(10001.0, 1.9e9));
}

TEST(KestelVna, AGarbledReplyEndsTheSweepAtTheFirstGap)
{
    struct Case
    {
        const char* version;
        const char* command;
        KestelEmulator::Tamper tamper;
        int points;
    };
    const Case cases[] = {
        {kMaskVersion, "scan 1000000 101000000 101 0b1110", [](QStringList& lines) { lines[40] = "0.1 0.2"; }, 40},
        {kMaskVersion, "scan 1000000 101000000 101 0b1110", [](QStringList& lines) { lines[7] = "0 nan 0 0"; }, 7},
        {kScanVersion, "data 0", [](QStringList& lines) { lines[50] = "0.1 #?"; }, 50},
        {kScanVersion, "data 1", [](QStringList& lines) { lines.removeLast(); }, 100},
        {kScanVersion, "data 1", [](QStringList& lines) { lines.append(lines.last()); }, 100},
        // The frequencies are known anyway.
        {kSweepVersion, "frequencies", [](QStringList& lines) { lines.resize(30); }, 101},
        {kSweepVersion, "frequencies", [](QStringList& lines) { lines[0] = "1O00000"; }, 101},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(&test - cases);
        Desk desk(withVersion(test.version));
        desk.device.tamperWith(test.command, test.tamper);
        EXPECT_LT(largestError(desk.sweep(), desk.expected().first(test.points)), 1e-8);
        EXPECT_EQ(desk.error, "");
    }
}

// The start lies above the stop. The driver must turn the empty answer into an error instead of
// returning an empty sweep without a word.
TEST(KestelVna, ARefusedRangeIsAnError)
{
    Desk desk;
    EXPECT_TRUE(desk.vna.sweep(2e6, 1e6, 11, &desk.error).isEmpty());
    EXPECT_EQ(desk.error, "The device returned no sweep data (check the serial protocol in the log).");
}

// The scan version needs four commands for a sweep, and each is left unanswered in turn. Even when
// "data 1" is the one that fails, nothing of the data already received is returned.
TEST(KestelVna, AnyUnansweredCommandFailsTheSweep)
{
    for (const char* command : {"scan", "frequencies", "data 0", "data 1"}) {
        SCOPED_TRACE(command);
        Desk desk(withVersion(kScanVersion));
        desk.dieAt(command);
        EXPECT_TRUE(desk.sweep().isEmpty());
        EXPECT_EQ(desk.error, kTimeout);
    }
}

TEST(KestelVna, TakesTheNearestBandwidthOfTheDevice)
{
    Desk desk(KestelModel::large());
    EXPECT_THAT(desk.vna.supportedIfBandwidths(), ElementsAre(8000, 4000, 1000, 333, 100, 31));
    EXPECT_EQ(desk.vna.ifBandwidth(), 1000);
    // 300 is 33 away from 333 and 200 away from 100. 6000 lies halfway between 4000 and 8000 and
    // takes the wider. INT_MIN checks that the distance is found without overflowing an int.
    for (const auto& [asked, taken] : {std::pair{300, 333}, {6000, 8000}, {INT_MIN, 31}}) {
        desk.vna.setIfBandwidth(asked);
        EXPECT_EQ(desk.vna.ifBandwidth(), taken);
        EXPECT_EQ(desk.device.state().ifBandwidthHz, taken);
    }
}

// Without a base rate there is no table to choose from, so the number is sent as it is, but at
// least 1.
TEST(KestelVna, PassesTheBandwidthInHertzToFirmwareWithoutATable)
{
    KestelModel model;
    model.ifBaseHz = 0;
    Desk desk(model);
    EXPECT_TRUE(desk.vna.supportedIfBandwidths().isEmpty());
    desk.vna.setIfBandwidth(500);
    desk.vna.setIfBandwidth(0);
    EXPECT_THAT(desk.device.commands().sliced(3), ElementsAre("bandwidth 500 1", "bandwidth 1 1"));
}

TEST(KestelVna, SetsPowerAndReadsTheBattery)
{
    Desk desk;
    // Levels are limited to 0 to 3, except 255, which is passed on unchanged.
    for (const auto& [asked, taken] : {std::pair{2, 2}, {7, 3}, {-2, 0}, {255, 255}}) {
        desk.vna.setPower(asked);
        EXPECT_EQ(desk.device.state().power, taken);
    }
    EXPECT_DOUBLE_EQ(desk.vna.batteryVoltage(), 4.123);
}

TEST(KestelVna, SetsTheClockOrSaysThatItCouldNot)
{
    Desk desk;
    // Built in local time, which is also what the device's clock is expected to show, so the
    // result does not depend on the time zone. The year is sent with two digits.
    const qint64 moment = QDateTime({2024, 3, 9}, {17, 45, 58}).toSecsSinceEpoch();
    EXPECT_TRUE(desk.vna.setClock(moment, &desk.error));
    EXPECT_THAT(desk.device.state().clock, ElementsAre(Pair("d", 9), Pair("h", 17), Pair("m", 3), Pair("min", 45),
                                                       Pair("sec", 58), Pair("y", 24)));

    // The clock is set by several commands, so a failure at one of them must fail the whole call.
    desk.dieAt("time d");
    EXPECT_FALSE(desk.vna.setClock(moment, &desk.error));
    EXPECT_EQ(desk.error, kTimeout);

    desk.vna.close();
    EXPECT_FALSE(desk.vna.setClock(moment, &desk.error));
    EXPECT_EQ(desk.error, "Device is not open.");
}

TEST(KestelVna, CapturesTheScreenOfEitherModel)
{
    for (const KestelModel& model : {KestelModel(), KestelModel::large()}) {
        Desk desk(model);
        Screenshot shot;
        ASSERT_TRUE(desk.vna.screenshot(&shot, &desk.error));
        ASSERT_EQ(shot.width, model.screenWidth);
        ASSERT_EQ(shot.rgb.size(), model.screenWidth * model.screenHeight * 3);
        // Six bytes across the end of the first row: its last pixel is green and the next row
        // starts red. With a width of 320 these are bytes 957 to 962. A wrong row length or colour
        // order would show here.
        EXPECT_EQ(shot.rgb.sliced(shot.width * 3 - 3, 6), QByteArray::fromHex("00ff00 ff0000"));
        EXPECT_EQ(shot.rgb.last(3), QByteArray::fromHex("0000ff"));
    }
}

TEST(KestelVna, RefusesAnImageFileAndStaysInStepWithTheConsole)
{
    // The TIFF mark contains a zero byte, so its length is given; otherwise the array would end
    // before it.
    const std::pair<QByteArray, const char*> cases[] = {{"BM", "(BMP/RLE8)"}, {{"II*\0", 4}, "a TIFF screenshot"}};
    for (const auto& [start, complaint] : cases) {
        Desk desk;
        desk.host.setFragmentSize(64);
        desk.device.setCapture(start + QByteArray(8000, '7'));
        Screenshot shot;
        EXPECT_FALSE(desk.vna.screenshot(&shot, &desk.error));
        EXPECT_TRUE(desk.error.contains(complaint)) << desk.error.toStdString();
        EXPECT_EQ(shot.width, 0);
        // The refused file must be read to its end. If bytes of it stayed on the line, this query
        // would take them for its reply.
        EXPECT_DOUBLE_EQ(desk.vna.batteryVoltage(), 4.123);
    }
}

// The capture counts bytes instead of waiting for a prompt, so its time-out text says how many
// arrived. Here the device hangs up before the first one.
TEST(KestelVna, ACaptureThatBreaksOffFails)
{
    Desk desk;
    desk.dieAt("capture");
    Screenshot shot;
    EXPECT_FALSE(desk.vna.screenshot(&shot, &desk.error));
    EXPECT_EQ(desk.error, "Timeout: received 0 of 153600 bytes");
}
