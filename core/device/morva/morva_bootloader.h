#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class SerialLink;

namespace morva {

/// Streams a raw image into the flash of a device that sits in its serial bootloader, and restarts it. After a
/// failure the device stays in the bootloader. `progress` may be empty.
bool writeFirmware(SerialLink& link, const QByteArray& image, const std::function<void(int percent)>& progress,
                   QString* error = nullptr);

} // namespace morva
