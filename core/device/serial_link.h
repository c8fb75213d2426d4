#pragma once

#include "core/device/link_options.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QDeadlineTimer;
class QSerialPort;

/// A blocking conversation with a USB serial device, which shows its traffic on the comms monitor and notices when
/// the port has gone. Use it on the thread that created it.
///
/// Time-outs are scaled by the link's options. A read also ends, as if timed out, once the calling thread has been
/// asked to stop (`QThread::requestInterruption`); writes still go out then. Every `error` may be null and is left
/// alone on success.
class SerialLink
{
public:
    explicit SerialLink(LinkOptions options = {});
    ~SerialLink();
    Q_DISABLE_COPY_MOVE(SerialLink)

    /// Opens the port at 115200 baud, 8N1, without flow control.
    bool open(const QString& name, QString* error = nullptr);
    /// Gives pending writes a moment to leave, then closes the port.
    void close();
    bool isOpen() const;
    const QString& portName() const { return portName_; }
    const LinkOptions& options() const { return options_; }

    void setDataTerminalReady(bool on);
    void setRequestToSend(bool on);

    /// Logs the bytes and hands them to the system at once. What it cannot take yet leaves during the next read.
    void write(const QByteArray& bytes);
    /// Drops everything received so far, the system's queue included.
    void discardInput();
    /// Returns `count` bytes, or what has arrived of them when the time is up.
    QByteArray readExactly(int count, int timeoutMs, QString* error = nullptr);
    /// Returns the bytes before `terminator` and drops the terminator. On failure it returns nothing and keeps what
    /// has arrived for the next read.
    QByteArray readUntil(const QByteArray& terminator, int timeoutMs, QString* error = nullptr);

    /// Whether the device has been unplugged: the port said so, or it has gone quiet and is no longer listed.
    bool portVanished();
    /// The same, asking the system now. It takes a while.
    bool portGone();

private:
    bool receiveMore(const QDeadlineTimer& deadline);
    QByteArray take(qsizetype count);
    void updateLostFromError();
    bool portListed() const;
    void countRead(qsizetype bytes);

    LinkOptions options_;
    std::unique_ptr<QSerialPort> port_;
    QString portName_;
    QByteArray rx_; ///< Received, but not yet handed out.
    bool lost_ = false;
    int emptyReads_ = 0;
};
