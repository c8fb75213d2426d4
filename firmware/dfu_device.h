#pragma once

#include <QMetaType>
#include <QString>

/// One STM32 system bootloader found on the bus.
struct DfuDevice
{
    QString location; ///< USB position, such as "usb3-1.4"; the only field used to find the device again
    QString driver;
    QString name; ///< the product string

    bool operator==(const DfuDevice&) const = default;
};
Q_DECLARE_METATYPE(DfuDevice)

/// The device as the user sees it: "STM32 BOOTLOADER (libusb driver)".
QString displayName(const DfuDevice& device);
