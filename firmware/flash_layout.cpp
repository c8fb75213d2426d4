/*
 * Turns a DfuSe memory description into a flash layout and answers which page holds an address.
 * Parsing yields a base and runs of equal pages; the queries walk these runs in order, each
 * beginning where the last one ended. Everything is worked out again per call, so a layout can be
 * changed freely between queries.
 */
#include "firmware/flash_layout.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

constexpr quint64 kAddressSpace = quint64(1) << 32;

struct Page
{
    quint64 start = 0;
    quint64 size = 0;
};

/// Where a region that begins at `start` ends, cut off at the end of the address space.
quint64 regionEnd(quint64 start, const FlashLayout::Region& region)
{
    // Capping the page size at 2^32 keeps the product with a 32-bit count inside 64 bits.
    return std::min(start + region.count * std::min(region.size, kAddressSpace), kAddressSpace);
}

Page pageAt(const FlashLayout& layout, quint64 address)
{
    quint64 start = layout.base;
    for (const FlashLayout::Region& region : layout.regions) {
        const quint64 end = regionEnd(start, region);
        if (address >= start && address < end) {
            // With 4 pages of 16 KiB at 0x08000000, address 0x08005000 is 0x1000 into its page,
            // which gives 0x08004000. A region without pages or bytes ends where it starts, so it
            // fails the test above and the modulo does not divide by zero.
            const quint64 pageStart = address - (address - start) % region.size;
            return {pageStart, std::min(region.size, end - pageStart)};
        }
        start = end;
    }
    return {address, 0};
}

quint64 unitBytes(QStringView unit)
{
    if (unit == u"M")
        return 1024 * 1024;
    return unit == u"K" ? 1024 : 1;
}

} // namespace

qint64 FlashLayout::totalSize() const
{
    quint64 end = base;
    for (const Region& region : regions)
        end = regionEnd(end, region);
    return qint64(end - base);
}

quint64 FlashLayout::pageStart(quint64 address) const
{
    return pageAt(*this, address).start;
}

quint64 FlashLayout::pageSize(quint64 address) const
{
    return pageAt(*this, address).size;
}

FlashLayout parseFlashLayout(const QString& text, bool* ok)
{
    static const QRegularExpression addressPattern(R"(/\s*0x([0-9A-Fa-f]+)\s*/(.*))");
    static const QRegularExpression regionPattern(R"((\d+)\s*\*\s*(\d+)\s*([KM]?))");

    FlashLayout layout;
    if (const QRegularExpressionMatch memory = addressPattern.match(text); memory.hasMatch()) {
        layout.base = memory.captured(1).toUInt(nullptr, 16);
        for (const QString& part : memory.captured(2).section('/', 0, 0).split(',')) {
            // "04*016Kg" gives 4 pages of 16 * 1024 bytes: leading zeros are decimal, and the
            // letter after the unit is ignored.
            if (const QRegularExpressionMatch region = regionPattern.match(part); region.hasMatch()) {
                layout.regions.append({quint32(region.captured(1).toInt()),
                                       region.captured(2).toInt() * unitBytes(region.capturedView(3))});
            }
        }
    }
    if (ok)
        *ok = !layout.regions.isEmpty();
    return layout;
}

QString formatAddress(quint64 address)
{
    return QString("0x%1").arg(address, 8, 16, QChar('0'));
}
