/*
 * Carries requests and replies over a serial port at 115200 baud. Both read methods fill `rx_`
 * through receiveMore() and cut their result off its front with take(), so surplus bytes wait
 * there for the next read unless discardInput() drops them. Whether the port is lost is judged
 * from its errors and, after a run of empty reads or on direct request, from the list of ports.
 */
#include "core/device/serial_link.h"

#include "core/base/error_text.h"
#include "core/base/log.h"
#include "core/device/throttle.h"

#include <QDeadlineTimer>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QThread>

#include <algorithm>

#include <sys/ioctl.h>

namespace {

constexpr qsizetype kMaxReplyBytes = 1024 * 1024;
constexpr qint64 kWaitSliceMs = 50; // How soon a read notices that its thread should stop.
constexpr int kFinishWritesMs = 500;
constexpr int kEmptyReadsTolerated = 2;
constexpr int kMaxEmptyReads = 1000;
constexpr int kPortListIntervalMs = 500;

/// Listing the ports is slow, so all links together do it once in an interval at most.
bool mayListPorts()
{
    static Throttle throttle(kPortListIntervalMs);
    return throttle.pass();
}

// Asks the driver for bytes that have left QSerialPort's own buffer but not yet the system's;
// bytesToWrite() does not count these. A failed query counts as none.
bool systemHoldsOutput(const QSerialPort& port)
{
    int bytes = 0;
    return ioctl(port.handle(), TIOCOUTQ, &bytes) == 0 && bytes > 0;
}

QStringList systemPortNames()
{
    QStringList names;
    // A port may be opened by its name or by its path.
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
        names << port.portName() << port.systemLocation();
    return names;
}

} // namespace

SerialLink::SerialLink(LinkOptions options)
    : options_(std::move(options))
    , port_(std::make_unique<QSerialPort>())
{
    // The port also reads whenever the event loop runs; a babbling device must not fill the memory meanwhile.
    port_->setReadBufferSize(4 * kMaxReplyBytes);
}

SerialLink::~SerialLink()
{
    close();
}

bool SerialLink::open(const QString& name, QString* error)
{
    lost_ = false;
    emptyReads_ = 0;
    portName_ = name;

    port_->setPortName(name);
    port_->setBaudRate(QSerialPort::Baud115200);
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    if (!port_->open(QIODevice::ReadWrite))
        return fail(error, QString("Cannot open %1: %2").arg(name, port_->errorString()));
    return true;
}

void SerialLink::close()
{
    if (!isOpen())
        return;
    // One time limit covers both stages: emptying the port object's buffer, then the system's.
    const QDeadlineTimer deadline(options_.scaledMs(kFinishWritesMs));
    while (port_->bytesToWrite() > 0 && !deadline.hasExpired()) {
        if (!port_->waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
            break;
    }
    while (systemHoldsOutput(*port_) && !deadline.hasExpired())
        QThread::msleep(1);
    // Closing would block for half a minute on bytes that a hung device does not take.
    if (systemHoldsOutput(*port_))
        port_->clear(QSerialPort::Output);
    port_->close();
}

bool SerialLink::isOpen() const
{
    return port_->isOpen();
}

void SerialLink::setDataTerminalReady(bool on)
{
    port_->setDataTerminalReady(on);
}

void SerialLink::setRequestToSend(bool on)
{
    port_->setRequestToSend(on);
}

void SerialLink::write(const QByteArray& bytes)
{
    if (!isOpen())
        return;
    logBytes(true, bytes);
    port_->write(bytes);
    // Hands the bytes to the system now; write() alone may leave them buffered until the event
    // loop runs.
    port_->flush();
    updateLostFromError();
}

void SerialLink::discardInput()
{
    rx_.clear();
    if (isOpen())
        port_->clear(QSerialPort::Input);
    updateLostFromError();
}

QByteArray SerialLink::readExactly(int count, int timeoutMs, QString* error)
{
    // QDeadlineTimer takes -1 as no limit at all, hence the lower bound of 0.
    const QDeadlineTimer deadline(std::max(0, options_.scaledMs(timeoutMs)));
    while (rx_.size() < count && receiveMore(deadline)) {
    }

    // After a timeout the bytes that did come are still returned and removed: 4 of 10 give those 4
    // and an error. A negative count takes nothing.
    const QByteArray bytes = take(std::clamp<qsizetype>(count, 0, rx_.size()));
    if (bytes.size() < count)
        fail(error, QString("Timeout: received %1 of %2 bytes").arg(bytes.size()).arg(count));
    return bytes;
}

QByteArray SerialLink::readUntil(const QByteArray& terminator, int timeoutMs, QString* error)
{
    const QDeadlineTimer deadline(std::max(0, options_.scaledMs(timeoutMs)));
    qsizetype searchFrom = 0;
    do {
        if (const qsizetype end = rx_.indexOf(terminator, searchFrom); end >= 0) {
            const QByteArray line = take(end);
            // The terminator is removed separately, so it is neither returned nor logged.
            rx_.remove(0, terminator.size());
            return line;
        }
        if (rx_.size() > kMaxReplyBytes) {
            fail(error, "Response is too long (no line terminator).");
            updateLostFromError();
            return {};
        }
        // A terminator may be split between two reads. With 10 bytes held and a terminator of 4,
        // the search resumes at 7, so the last 3 bytes are looked at again.
        searchFrom = std::max<qsizetype>(0, rx_.size() - terminator.size() + 1);
    } while (receiveMore(deadline));

    fail(error, "Timeout waiting for the device prompt.");
    // Counts as an empty read even if some bytes came. Unlike in readExactly(), they stay in
    // `rx_`, where a later read may complete them.
    countRead(0);
    logBytes(false, rx_);
    return {};
}

bool SerialLink::portVanished()
{
    updateLostFromError();
    // Looks at the list from the third empty read in a row. mayListPorts() is asked last, so its
    // turn is not used up when the other tests already fail.
    if (!lost_ && emptyReads_ > kEmptyReadsTolerated && !portName_.isEmpty() && mayListPorts())
        lost_ = !portListed();
    return lost_;
}

// Unlike portVanished(), consults the list without waiting for empty reads or for the throttle.
bool SerialLink::portGone()
{
    updateLostFromError();
    if (!lost_ && !portName_.isEmpty())
        lost_ = !portListed();
    return lost_;
}

bool SerialLink::portListed() const
{
    const QStringList present = options_.listSerialPorts ? options_.listSerialPorts() : systemPortNames();
    return present.contains(portName_, Qt::CaseInsensitive);
}

/// Appends to `rx_` what the port holds, waiting for it if need be. False when nothing came.
bool SerialLink::receiveMore(const QDeadlineTimer& deadline)
{
    if (!isOpen())
        return false;
    while (port_->bytesAvailable() == 0) {
        if (deadline.hasExpired() || QThread::currentThread()->isInterruptionRequested())
            return false;
        const bool arrived =
            port_->waitForReadyRead(static_cast<int>(std::min(deadline.remainingTime(), kWaitSliceMs)));
        // A slice that merely times out is normal and the loop goes on; another error ends the
        // read at once.
        if (!arrived && port_->error() != QSerialPort::TimeoutError) {
            updateLostFromError();
            return false;
        }
    }
    rx_.append(port_->readAll());
    return true;
}

QByteArray SerialLink::take(qsizetype count)
{
    const QByteArray bytes = rx_.first(count);
    rx_.remove(0, count);
    countRead(count);
    logBytes(false, bytes);
    return bytes;
}

void SerialLink::updateLostFromError()
{
    const QSerialPort::SerialPortError error = port_->error();
    if (error == QSerialPort::DeviceNotFoundError || error == QSerialPort::PermissionError ||
        error == QSerialPort::ResourceError)
        lost_ = true;
}

void SerialLink::countRead(qsizetype bytes)
{
    // Any received byte ends the run; the cap keeps the counter from overflowing.
    emptyReads_ = bytes > 0 ? 0 : std::min(emptyReads_ + 1, kMaxEmptyReads);
}
