/*
 * Checks the process-wide log: messages go to a replaceable sink, or are dropped when there is
 * none, and logBytes adds hex dumps of transfers while the I/O trace is on. The fixture collects
 * lines through a sink of its own.
 */
#include "core/base/log.h"
#include "tests/support/printers.h"

#include <atomic>
#include <memory>
#include <thread>

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;
using testing::Pair;

class Log : public testing::Test
{
protected:
    void record()
    {
        setLogSink([this](LogLevel level, const QString& text) { lines.emplace_back(level, text); });
    }

    // The sink outlives the test and holds a pointer to the fixture, so it has to go before the
    // fixture does.
    void TearDown() override
    {
        setLogSink({});
        setIoTrace(false);
    }

    // Filled without a lock; the test with two threads counts in an atomic instead.
    std::vector<std::pair<LogLevel, QString>> lines;
};

TEST_F(Log, LinesWithoutASinkAreDropped)
{
    logMessage(LogLevel::Info, "early");
    record();
    logMessage(LogLevel::Warning, "heard");
    setLogSink({});
    logMessage(LogLevel::Info, "late");
    EXPECT_THAT(lines, ElementsAre(Pair(LogLevel::Warning, "heard")));
}

TEST_F(Log, ASinkMayReplaceItselfAndLogEvenWhileBeingDestroyed)
{
    // A shared_ptr runs its deleter even for a null pointer, so this line is logged while the old
    // sink is destroyed. Holding a plain mutex at that moment would deadlock.
    const auto farewell = [](void*) { logMessage(LogLevel::Info, "gone"); };
    setLogSink([token = std::shared_ptr<void>(nullptr, farewell)](LogLevel, const QString&) {});
    record();
    setLogSink([this](LogLevel level, const QString& text) {
        // Replaces the sink that is running; its captures and text are still needed on the next
        // line.
        record();
        logMessage(level, text + " again");
    });
    logMessage(LogLevel::Error, "once");
    EXPECT_THAT(lines, ElementsAre(Pair(LogLevel::Info, "gone"), Pair(LogLevel::Error, "once again")));
}

TEST_F(Log, NoLineIsLostWhileAnotherThreadSwapsTheSink)
{
    constexpr int kLines = 5000;
    std::atomic_int heard = 0;
    const LogSink count = [&](LogLevel, const QString&) { ++heard; };
    setLogSink(count);
    std::thread writer([] {
        for (int i = 0; i < kLines; ++i)
            logMessage(LogLevel::Info, "line");
    });
    for (int i = 0; i < kLines; ++i)
        setLogSink(count);
    writer.join();
    EXPECT_EQ(heard, kLines);
}

TEST_F(Log, TheCommsMonitorShowsTheBeginningOfEachTransfer)
{
    record();
    logBytes(true, "unseen");
    setIoTrace(true);
    logBytes(true, {});
    logBytes(true, "\x0d\x41\xff");
    // 48 bytes are the most that a dump shows; the 49th is replaced by the total.
    logBytes(false, QByteArray(48, '\xab'));
    logBytes(false, QByteArray(49, '\xab'));

    const QString dump = "←" + QString(" ab").repeated(48);
    EXPECT_THAT(lines, ElementsAre(Pair(LogLevel::Tx, "→ 0d 41 ff"), Pair(LogLevel::Rx, dump),
                                   Pair(LogLevel::Rx, dump + " … (49 bytes)")));
    EXPECT_EQ(hexDump("abc", -1), "… (3 bytes)");
}

} // namespace
