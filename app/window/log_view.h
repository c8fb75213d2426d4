#pragma once

#include "core/base/log.h"

#include <QPlainTextEdit>
#include <QTimer>

#include <deque>
#include <memory>

/// Shows the newest lines of the process-wide log, whose sink it is for as long as it lives.
///
/// The comms monitor logs thousands of lines a second, so they are appended in batches, and only while the view can be
/// seen. No queue on the way holds more lines than the view itself.
class LogView : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr int kMaxLines = 5000;

    explicit LogView(QWidget* parent = nullptr);
    ~LogView() override;

    /// Appends at once what has been logged so far.
    void flush();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Line
    {
        LogLevel level;
        QString text;
        QString time;
    };
    struct Inbox;

    void collect();
    void dropOldest(int lineCount);
    void appendBacklog();
    void followEnd();

    std::shared_ptr<Inbox> inbox_;
    std::deque<Line> backlog_; ///< collected, but not yet in the document
    QTimer batchTimer_;
    bool following_ = true; ///< until the user scrolls back
};
