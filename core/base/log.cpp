/*
 * Hands log lines to one sink shared by the process and turns raw transfers into such lines. A
 * mutex guards the sink itself, and an atomic flag decides whether logBytes produces anything.
 */
#include "core/base/log.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

constexpr int kMaxLoggedBytes = 48;

std::mutex sinkMutex;
LogSink installedSink;
std::atomic_bool ioTrace = false;

LogSink currentSink()
{
    // The copy is made under the lock but called after it is released, so a sink may itself log or
    // replace the sink without a deadlock.
    const std::scoped_lock lock(sinkMutex);
    return installedSink;
}

} // namespace

void setLogSink(LogSink sink)
{
    // The old sink ends up in the parameter, which outlives the lock, so its destructor is free to log.
    const std::scoped_lock lock(sinkMutex);
    installedSink.swap(sink);
}

void logMessage(LogLevel level, const QString& text)
{
    if (const LogSink sink = currentSink())
        sink(level, text);
}

void setIoTrace(bool on)
{
    ioTrace = on;
}

bool ioTraceEnabled()
{
    return ioTrace;
}

QString hexDump(const QByteArray& bytes, int maxBytes)
{
    // A negative limit shows no bytes, and a large one stops at the end of the data.
    const qsizetype shown = std::clamp<qsizetype>(maxBytes, 0, bytes.size());
    QString text = QString::fromLatin1(bytes.first(shown).toHex(' '));
    if (shown < bytes.size())
        text += QStringLiteral(" … (%1 bytes)").arg(bytes.size());
    return text.trimmed();
}

void logBytes(bool outgoing, const QByteArray& bytes)
{
    // Testing first spares the hex formatting while the monitor is off.
    if (!ioTraceEnabled() || bytes.isEmpty())
        return;
    const QString arrow = outgoing ? QStringLiteral("→ ") : QStringLiteral("← ");
    logMessage(outgoing ? LogLevel::Tx : LogLevel::Rx, arrow + hexDump(bytes, kMaxLoggedBytes));
}

bool timingLogEnabled()
{
    static const bool enabled = qEnvironmentVariableIsSet("QUARLYN_LOG_TIMING");
    return enabled;
}
