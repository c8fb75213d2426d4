#pragma once

// The process-wide log and the comms monitor. Every function may be called on any thread.

#include <QByteArray>
#include <QString>

#include <functional>

enum class LogLevel { Info = 0, Warning = 1, Error = 2, Tx = 3, Rx = 4 };

/// Runs on the thread that logs, with no lock held, and so possibly on several threads at once.
using LogSink = std::function<void(LogLevel, const QString&)>;

/// Replaces the one sink; an empty function clears it. A call already under way still reaches the old sink.
void setLogSink(LogSink sink);

/// Hands a line to the sink. Without a sink the line is dropped.
void logMessage(LogLevel level, const QString& text);

/// Switches the comms monitor, which makes `logBytes` log.
void setIoTrace(bool on);
bool ioTraceEnabled();

/// "0d 41 ff"; beyond `maxBytes` the rest is replaced by "… (100 bytes)".
QString hexDump(const QByteArray& bytes, int maxBytes);

/// Logs the beginning of a transfer while the comms monitor is on.
void logBytes(bool outgoing, const QByteArray& bytes);

/// Whether QUARLYN_LOG_TIMING asks for "TIMING" lines on standard error. It is read once.
bool timingLogEnabled();
