#pragma once

#include "core/base/log.h"

#include <QMap>
#include <QStringList>

#include <memory>
#include <mutex>

/// Takes the process-wide log for as long as it lives, from every thread.
class LogCapture
{
public:
    LogCapture()
    {
        setLogSink([record = record_](LogLevel level, const QString& text) {
            const std::lock_guard guard(record->mutex);
            record->lines[level].append(text);
        });
    }
    ~LogCapture() { setLogSink({}); }
    Q_DISABLE_COPY_MOVE(LogCapture)

    QStringList lines(LogLevel level) const
    {
        const std::lock_guard guard(record_->mutex);
        return record_->lines.value(level);
    }

private:
    /// Shared with the sink, which another thread may still be calling when this object goes.
    struct Record
    {
        std::mutex mutex;
        QMap<LogLevel, QStringList> lines;
    };
    std::shared_ptr<Record> record_ = std::make_shared<Record>();
};
