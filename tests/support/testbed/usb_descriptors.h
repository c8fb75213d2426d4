#pragma once

#include "tests/support/testbed/usb_gadget.h"

#include <QStringList>

/// A device's descriptors in their wire format.
class UsbDescriptors
{
public:
    explicit UsbDescriptors(const UsbDescription& description);

    /// The device descriptor followed by the configuration, as sysfs shows them.
    const QByteArray& bytes() const { return bytes_; }
    /// The string descriptor with this index (0 lists the languages); empty when there is none.
    QByteArray string(int index) const;

private:
    quint8 addString(const QString& text);
    QByteArray configuration(const QList<UsbInterfaceDescription>& interfaces);

    QStringList strings_;
    QByteArray bytes_;
};
