/*
 * Carries log lines from whichever thread writes them into a text view, in two stages. The sink
 * stores each line in the mutex-guarded inbox and has the batch timer started; on timeout
 * collect() moves the lines to backlog_, which belongs to the view's own thread. appendBacklog()
 * then writes them to the document if the view is visible, otherwise they wait for showEvent().
 */
#include "app/window/log_view.h"

#include "app/ui/theme.h"

#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTime>

#include <mutex>
#include <utility>

namespace {

constexpr int kBatchIntervalMs = 100;
constexpr int kMinHeightPx = 80;
constexpr QColor kShade(0x16, 0x16, 0x1a, 0xe0);
constexpr QRgb kTimeColor = 0x707078;

struct LevelStyle
{
    const char* tag;
    QRgb color;
};

LevelStyle styleOf(LogLevel level)
{
    switch (level) {
    case LogLevel::Warning:
        return {"WRN", 0xffcc66};
    case LogLevel::Error:
        return {"ERR", 0xff7070};
    case LogLevel::Tx:
        return {"TX", 0x8ab4ff};
    case LogLevel::Rx:
        return {"RX", 0x7fd4a8};
    // Any level without a case of its own is shown as INF.
    default:
        return {"INF", 0xc8c8ce};
    }
}

QTextCharFormat inColor(QRgb color)
{
    QTextCharFormat format;
    format.setForeground(QColor(color));
    return format;
}

// Drops the oldest line once the queue is full. The test for equality is enough because lines are
// only ever added here, one at a time. Being a template lets it take LogView::Line, whose name is
// private.
template <typename Line>
void pushBounded(std::deque<Line>& lines, Line line)
{
    if (lines.size() == LogView::kMaxLines)
        lines.pop_front();
    lines.push_back(std::move(line));
}

} // namespace

/// Shared with the sink, which another thread may still be running when the view has gone.
struct LogView::Inbox
{
    std::mutex mutex;
    std::deque<Line> lines;
    // Guarded by the mutex like the lines, and null once the view is being destroyed.
    QTimer* batchTimer = nullptr;
};

LogView::LogView(QWidget* parent)
    : QPlainTextEdit(parent)
    , inbox_(std::make_shared<Inbox>())
{
    setObjectName("logView");
    setReadOnly(true);
    setMaximumBlockCount(kMaxLines);
    setMinimumHeight(kMinHeightPx);

    const QScrollBar* bar = verticalScrollBar();
    // actionTriggered comes from the user's scrolling but not from setValue(), so followEnd()
    // cannot change following_. At this point the slider position is already the new one, while
    // value() still lags behind.
    connect(bar, &QScrollBar::actionTriggered, this,
            [this, bar] { following_ = bar->sliderPosition() == bar->maximum(); });
    connect(bar, &QScrollBar::rangeChanged, this, &LogView::followEnd, Qt::QueuedConnection);

    batchTimer_.setSingleShot(true);
    batchTimer_.setInterval(kBatchIntervalMs);
    connect(&batchTimer_, &QTimer::timeout, this, [this] {
        collect();
        if (isVisible())
            appendBacklog();
    });

    inbox_->batchTimer = &batchTimer_;
    // Captures the shared inbox and not the view, so a call that outlasts the view still has valid
    // memory to write to.
    setLogSink([inbox = inbox_](LogLevel level, const QString& text) {
        const std::lock_guard guard(inbox->mutex);
        // Only the first line into an empty inbox asks for a start; 300 lines within one interval
        // cause one start and one append. The call is queued because a timer has to be started in
        // its own thread.
        if (inbox->lines.empty() && inbox->batchTimer)
            QMetaObject::invokeMethod(inbox->batchTimer, "start", Qt::QueuedConnection);
        pushBounded(inbox->lines, {level, text, {}});
    });
}

LogView::~LogView()
{
    // Removing the sink does not stop a call already under way in another thread. Clearing the
    // timer under the lock does: such a call either finished with the timer before or finds null.
    setLogSink({});
    const std::lock_guard guard(inbox_->mutex);
    inbox_->batchTimer = nullptr;
}

void LogView::flush()
{
    collect();
    appendBacklog();
}

void LogView::paintEvent(QPaintEvent* event)
{
    // A floating panel is see-through, and the lines' light colours cannot be read over light charts.
    if (!isDarkTheme())
        QPainter(viewport()).fillRect(event->rect(), kShade);
    // The painter above was a temporary and has ended, which leaves the viewport free for the base
    // class to paint on.
    QPlainTextEdit::paintEvent(event);
}

void LogView::showEvent(QShowEvent* event)
{
    QPlainTextEdit::showEvent(event);
    flush();
}

void LogView::collect()
{
    // Swapping keeps the lock short, so logging threads never wait for the work on the lines. The
    // time is that of collecting, shared by the whole batch.
    std::deque<Line> lines;
    {
        const std::lock_guard guard(inbox_->mutex);
        lines.swap(inbox_->lines);
    }
    const QString time = QTime::currentTime().toString("HH:mm:ss ");
    for (Line& line : lines)
        pushBounded(backlog_, {line.level, std::move(line.text), time});
}

/// The document's own limit would lay out every line that it drops, which takes far longer than appending it.
void LogView::dropOldest(int lineCount)
{
    // Here no block would be left to cut up to, so the whole document goes. Counts of zero or less
    // leave it alone.
    if (lineCount >= blockCount()) {
        clear();
    } else if (lineCount > 0) {
        QTextCursor cursor(document());
        cursor.setPosition(document()->findBlockByNumber(lineCount).position(), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
}

void LogView::appendBacklog()
{
    if (backlog_.empty())
        return;
    // With 4900 blocks and 300 new lines, the 200 oldest go and the document ends up at exactly
    // 5000.
    dropOldest(blockCount() + static_cast<int>(backlog_.size()) - kMaxLines);

    const QTextCharFormat timeFormat = inColor(kTimeColor);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    for (Line& line : std::exchange(backlog_, {})) {
        const LevelStyle style = styleOf(line.level);
        // Even an empty document has one block, which the first line uses instead of leaving a
        // blank one above it.
        if (!cursor.atStart())
            cursor.insertBlock();
        cursor.insertText(line.time, timeFormat);
        line.text.replace('\n', QChar::LineSeparator).remove('\r'); // one entry, one block
        // The brackets matter: without them the character would be added to the tag's pointer
        // instead of being joined to the text.
        cursor.insertText(style.tag + (' ' + line.text), inColor(style.color));
    }
    cursor.endEditBlock();
    followEnd();
}

void LogView::followEnd()
{
    if (following_)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}
