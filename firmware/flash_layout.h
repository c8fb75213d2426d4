#pragma once

#include <QList>
#include <QString>

/// Where the flash of an STM32 begins, and with it the firmware's vector table.
constexpr quint32 kDefaultFlashBase = 0x08000000;

/// The erasable pages of a device's flash. Addresses are taken in 64 bits so that no sum wraps; whatever lies
/// beyond the 32-bit address space is outside the flash.
struct FlashLayout
{
    /// A run of equal pages.
    struct Region
    {
        quint32 count = 0;
        quint64 size = 0; ///< bytes per page

        bool operator==(const Region&) const = default;
    };

    quint32 base = kDefaultFlashBase;
    QList<Region> regions; ///< back to back from `base`

    qint64 totalSize() const;
    /// The start of the page that holds `address`; outside the flash, `address` itself.
    quint64 pageStart(quint64 address) const;
    /// The size of the page that holds `address`; outside the flash, 0.
    quint64 pageSize(quint64 address) const;
};

/// Reads a DfuSe memory description such as "@Internal Flash  /0x08000000/04*016Kg,01*064Kg".
/// `ok` tells whether it names any region.
FlashLayout parseFlashLayout(const QString& text, bool* ok = nullptr);

/// An address as messages show it: "0x08001234".
QString formatAddress(quint64 address);
