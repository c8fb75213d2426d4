#pragma once

#include <QByteArray>
#include <QString>

/// The channel to an open bootloader: class requests to its DFU interface. Destroying it frees the device.
class DfuTransport
{
public:
    virtual ~DfuTransport() = default;

    virtual bool controlOut(quint8 request, quint16 value, const QByteArray& data) = 0;
    /// Asks for `length` bytes. `out` holds what arrived, which may be less.
    virtual bool controlIn(quint8 request, quint16 value, int length, QByteArray& out) = 0;
    /// The string descriptor of the DFU interface, in which the bootloader describes its flash.
    virtual QString interfaceString() const = 0;

    QString error;         ///< the last failed transfer; a later success does not clear it
    bool stalled = false;  ///< the device refused the last transfer
    bool timedOut = false; ///< the device left the last transfer unanswered
};
