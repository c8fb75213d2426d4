#pragma once

#include <QtGlobal>

#include <array>

/// The vendor and product id by which a USB device makes itself known.
struct UsbId
{
    quint16 vendor = 0;
    quint16 product = 0;

    bool operator==(const UsbId&) const = default;
};

/// Analysers that appear as a serial port.
inline constexpr std::array kSerialAnalyserUsbIds{UsbId{0x0483, 0x5740}, UsbId{0x04B4, 0x0008}};

/// SabrelVNA devices, in the order in which they are looked for.
inline constexpr std::array kSabrelVnaUsbIds{UsbId{0x1209, 0x4121}, UsbId{0x0483, 0x4121}, UsbId{0x0483, 0x564E}};

/// The SabrelCAL module, which appears as a serial port but is no analyser.
inline constexpr UsbId kSabrelCalUsbId{0x1209, 0x4122};
