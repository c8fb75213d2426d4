/*
 * Logs through logMessage, from the test's own thread and from others, and reads the result back
 * from the view's text document, where each message takes one block. A visible view writes
 * messages a little later, so a test either calls flush() or polls with waitUntil before it looks.
 */
#include "app/window/log_view.h"
#include "tests/support/wait.h"

#include <QScrollBar>
#include <QTextBlock>

#include <atomic>
#include <thread>

#include <gmock/gmock.h>

namespace {

constexpr int kTimeChars = 9;

QTextBlock line(const LogView& view, int index)
{
    return view.document()->findBlockByNumber(index);
}

QString afterTime(const QTextBlock& block)
{
    return block.text().mid(kTimeChars);
}

void logNumbers(int first, int last)
{
    for (int n = first; n <= last; ++n)
        logMessage(LogLevel::Rx, QString::number(n));
}

} // namespace

TEST(LogView, ShowsTimeTagAndTheTextAsTypedInTheLevelsColour)
{
    struct Case
    {
        LogLevel level;
        QString shown;
        QString color;
    };
    // Markup, a %1 and an entity would all come out changed if the text were read as HTML or used
    // as a format string.
    const QString text = "<b>%1</b> &amp; \"x\"";
    // The last case casts 7 to a level and expects the tag and colour of Info.
    const QList<Case> cases{{LogLevel::Info, "INF ", "#c8c8ce"},  {LogLevel::Warning, "WRN ", "#ffcc66"},
                            {LogLevel::Error, "ERR ", "#ff7070"}, {LogLevel::Tx, "TX ", "#8ab4ff"},
                            {LogLevel::Rx, "RX ", "#7fd4a8"},     {static_cast<LogLevel>(7), "INF ", "#c8c8ce"}};
    LogView view;
    view.show();
    std::thread([&] {
        for (const Case& c : cases)
            logMessage(c.level, text);
    }).join();
    ASSERT_TRUE(waitUntil([&] { return view.blockCount() == cases.size(); }));

    for (int i = 0; i < cases.size(); ++i) {
        const QTextBlock block = line(view, i);
        EXPECT_THAT(block.text().left(kTimeChars).toStdString(), testing::MatchesRegex("..:..:.. "));
        EXPECT_EQ(afterTime(block), cases[i].shown + text);
        EXPECT_EQ(block.textFormats().first().format.foreground().color().name(), "#707078");
        EXPECT_EQ(block.textFormats().last().format.foreground().color().name(), cases[i].color);
    }
}

TEST(LogView, KeepsTheLast5000LinesHoweverTheyArrive)
{
    // One batch of 6000, or four that start at 1, 1501, 3001 and 4501: either way the first 1000
    // lines go and 1001 leads.
    for (const int batch : {6000, 1500}) {
        LogView view;
        view.show();
        for (int first = 1; first <= 6000; first += batch) {
            logNumbers(first, first + batch - 1);
            view.flush();
        }
        ASSERT_EQ(view.blockCount(), 5000);
        EXPECT_EQ(afterTime(line(view, 0)), "RX 1001");
        EXPECT_EQ(afterTime(line(view, 4999)), "RX 6000");
    }
}

TEST(LogView, WritesNothingWhileHiddenAndCatchesUpWhenShown)
{
    LogView view;
    logNumbers(1, 3);
    QTest::qWait(250); // two batches' time; on a slow machine this only proves less
    EXPECT_TRUE(view.document()->isEmpty());

    logMessage(LogLevel::Error, "two\r\nlines");
    view.show();
    // Showing alone must write what was held back, without a flush. Three numbers and one error
    // make 4 blocks, so the line break inside the error must not start another.
    ASSERT_EQ(view.blockCount(), 4);
    EXPECT_EQ(afterTime(line(view, 0)), "RX 1");
}

TEST(LogView, FollowsTheEndUnlessTheUserHasScrolledBack)
{
    LogView view;
    view.show();
    QScrollBar* bar = view.verticalScrollBar();
    logNumbers(1, 500);
    view.flush();
    // Keeps the next check from passing on a bar with nothing to scroll, where value and maximum
    // are both 0.
    EXPECT_GT(bar->value(), 400);
    EXPECT_EQ(bar->value(), bar->maximum());

    const int tallMaximum = bar->maximum();
    // A lower view shows fewer lines, so the maximum grows and a view that follows the end must
    // move beyond the old one.
    view.resize(view.width(), view.minimumHeight());
    EXPECT_TRUE(waitUntil([&] { return bar->value() > tallMaximum; }));

    bar->triggerAction(QScrollBar::SliderPageStepSub);
    const int readPosition = bar->value();
    logNumbers(501, 600);
    view.flush();
    EXPECT_EQ(bar->value(), readPosition);

    bar->triggerAction(QScrollBar::SliderToMaximum);
    logNumbers(601, 700);
    view.flush();
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST(LogView, MayGoWhileAnotherThreadIsLogging)
{
    std::atomic<bool> stop = false;
    std::thread flood([&] {
        while (!stop)
            logMessage(LogLevel::Tx, "flood");
    });
    for (int round = 0; round < 20; ++round) {
        LogView view;
        // Not an ASSERT: leaving the test before join() would destroy a running thread and end the
        // program.
        EXPECT_TRUE(waitUntil([&] {
            view.flush();
            return !view.document()->isEmpty();
        }));
    }
    stop = true;
    flood.join();
}
