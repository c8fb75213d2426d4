/*
 * Tests the buffering, time-outs, closing and loss detection of a serial link over a
 * pseudo-terminal whose far end echoes what it gets. A test writes the bytes it wants to read
 * back, and mutes the device where an echo would disturb. The host works on its own, so tests wait
 * until the device has received something before they rely on it.
 */
#include "core/device/serial_link.h"
#include "tests/support/emulator.h"
#include "tests/support/log_capture.h"
#include "tests/support/printers.h"
#include "tests/support/pty_host.h"
#include "tests/support/wait.h"

#include <QScopeGuard>

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace {

// Long enough that a passing test does not reach it; the brief one is for time-outs that a test
// wants to see.
constexpr int kPatientMs = 60'000;
constexpr int kBriefMs = 5;

class Loopback : public Emulator
{
    QByteArray receive(const QByteArray& bytes) override { return bytes; }
};

class SerialLinkTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(link.open(host.portName())); }

    // The host refers to the device and the link opens the host's port, so this order closes the
    // link first at the end.
    Loopback device;
    PtyHost host{device};
    SerialLink link{PtyHost::linkOptions(1.0)};
    QString error;
};

} // namespace

TEST_F(SerialLinkTest, KeepsWhatArrivesBeyondAReplyForTheNextRead)
{
    // One byte at a time splits the prompt over several reads, so it must be found in the gathered
    // bytes, not in a single piece.
    host.setFragmentSize(1);
    link.write("line\r\nch>abcdef");
    EXPECT_EQ(link.readUntil("ch>", kPatientMs, &error), "line\r\n");
    EXPECT_EQ(link.readExactly(4, kPatientMs, &error), "abcd");
    EXPECT_EQ(link.readExactly(2, kPatientMs, &error), "ef");
    EXPECT_EQ(error, "");
}

TEST_F(SerialLinkTest, HandsOutBufferedBytesWithoutWaiting)
{
    link.write("abcdef");
    // Waits for the first byte and leaves the others buffered, so that the next read can succeed
    // with no time at all.
    EXPECT_EQ(link.readExactly(1, kPatientMs), "a");
    EXPECT_EQ(link.readExactly(3, 0, &error), "bcd");
    EXPECT_EQ(error, "");
    // A short read gives up what it has, along with the error.
    EXPECT_EQ(link.readExactly(5, kBriefMs, &error), "ef");
    EXPECT_EQ(error, "Timeout: received 2 of 5 bytes");
}

TEST_F(SerialLinkTest, AReplyThatTimedOutIsLoggedAndCanStillBeCompleted)
{
    const LogCapture log;
    setIoTrace(true);
    // The trace is global, and a failed assertion may leave the test early.
    const auto traceOff = qScopeGuard([] { setIoTrace(false); });

    link.write("-AB");
    link.readExactly(1, kPatientMs);
    // Unlike readExactly(), a readUntil() that times out returns nothing and keeps AB buffered.
    // The "C\n" sent later completes it to ABC.
    EXPECT_EQ(link.readUntil("\n", kBriefMs, &error), "");
    EXPECT_EQ(error, "Timeout waiting for the device prompt.");
    EXPECT_THAT(log.lines(LogLevel::Tx), ElementsAre("→ 2d 41 42"));
    EXPECT_THAT(log.lines(LogLevel::Rx), ElementsAre("← 2d", "← 41 42"));

    link.write("C\n");
    EXPECT_EQ(link.readUntil("\n", kPatientMs), "ABC");
}

TEST_F(SerialLinkTest, GivesUpOnAnEndlessReply)
{
    link.write(QByteArray(1100 * 1024, 'x'));
    // The size of the reply must end this read, not the time-out, which has a different message.
    EXPECT_EQ(link.readUntil("\n", kPatientMs, &error), "");
    EXPECT_EQ(error, "Response is too long (no line terminator).");
}

TEST_F(SerialLinkTest, DiscardsWhatWaitsInTheSystemsQueue)
{
    link.write("stale");
    // The host answers one write before it reads the next.
    ASSERT_TRUE(waitUntil([&] { return device.received() == "stale"; }));
    // The dot goes unanswered. Once it has been received, the echo of "stale" has been written and
    // waits in the system's queue, where discardInput() has to reach it.
    device.setMute(true);
    link.write(".");
    ASSERT_TRUE(waitUntil([&] { return device.received() == "stale."; }));
    device.setMute(false);

    link.discardInput();
    link.write("fresh\n");
    EXPECT_EQ(link.readUntil("\n", kPatientMs), "fresh");
}

TEST_F(SerialLinkTest, NoWriteIsLostAtClose)
{
    SerialLink patient(PtyHost::linkOptions(100.0));
    // Frees the port for the second link.
    link.close();
    ASSERT_TRUE(patient.open(host.portName()));
    device.setMute(true);

    // The system cannot take this much at once, so close() has to wait for the rest to go out. The
    // device is mute so that no echo piles up unread.
    const QByteArray moreThanTheSystemTakes(200'000, 'x');
    patient.write(moreThanTheSystemTakes);
    patient.close();
    EXPECT_TRUE(waitUntil([&] { return device.received() == moreThanTheSystemTakes; }));
}

TEST_F(SerialLinkTest, NoticesAPulledCableWithoutWaitingForTheTimeOut)
{
    EXPECT_FALSE(link.portVanished());
    host.unplug();
    link.write("hello");
    // With this time-out the test would practically hang if the loss went unnoticed.
    EXPECT_EQ(link.readUntil("\n", std::numeric_limits<int>::max(), &error), "");
    EXPECT_TRUE(link.portVanished());
}

TEST_F(SerialLinkTest, LooksForAQuietPortInTheSystemsListOnlyNowAndThen)
{
    // Upper case, because the port must be recognised in the list whatever its case.
    QStringList present{host.portName().toUpper()};
    int listings = 0;
    SerialLink quiet({[&] { return ++listings, present; }});
    link.close();
    ASSERT_TRUE(quiet.open(host.portName()));

    // Two quiet reads are not yet a reason to ask the system, which is left alone until the third.
    quiet.readExactly(1, kBriefMs);
    quiet.readExactly(1, kBriefMs);
    EXPECT_FALSE(quiet.portVanished());
    EXPECT_EQ(listings, 0);

    quiet.readExactly(1, kBriefMs);
    ASSERT_TRUE(waitUntil([&] { return quiet.portVanished() || listings > 0; }));
    EXPECT_FALSE(quiet.portVanished());

    present.clear();
    EXPECT_TRUE(waitUntil([&] { return quiet.portVanished(); }));
    // The wait asks portVanished() again and again, yet few of those calls may lead to a listing.
    EXPECT_LE(listings, 3);
}

TEST_F(SerialLinkTest, SaysWhyAPortCannotBeOpened)
{
    SerialLink other;
    EXPECT_FALSE(other.open("/nonexistent/tty", &error));
    EXPECT_TRUE(error.startsWith("Cannot open /nonexistent/tty: ")) << error.toStdString();
    EXPECT_EQ(other.readExactly(1, kPatientMs), "");
}
