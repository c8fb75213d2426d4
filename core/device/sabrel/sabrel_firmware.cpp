/*
 * Decides whether a firmware file fits the device and is whole, from its size, its header and the
 * checksum over its images. The checks run in order and the first that fails writes its text to
 * `error`. The size check has to come first, as the others read the header without testing that it
 * is there.
 */
#include "core/device/sabrel/sabrel_firmware.h"

#include "core/base/error_text.h"

#include <QtEndian>

#include <algorithm>
#include <array>

#include <zlib.h>

namespace {

constexpr quint32 kHeaderBytes = 24;
constexpr qsizetype kMaxFileBytes = 1024 * 1024;
constexpr quint32 kMaxFpgaBytes = 512'000;
constexpr quint32 kMaxCpuBytes = 131'072;
/// zlib complements its seed, so this starts the CRC's register at 0, as the device does.
constexpr uLong kChecksumSeed = 0xFFFFFFFF;

struct Hardware
{
    quint8 id;
    const char* magic;
};

constexpr std::array<Hardware, 6> kHardware{
    {{0x01, "VNA!"}, {0xD0, "VHP1"}, {0xE0, "VNS1"}, {0xE1, "VNS2"}, {0xFE, "VNP2"}, {0xFF, "VNPT"}}};

bool checkSize(qsizetype size, QString* error)
{
    if (size < kHeaderBytes)
        return fail(error, "The SabrelVNA firmware file is shorter than its 24-byte header.");
    if (size > kMaxFileBytes)
        return fail(error, "The SabrelVNA firmware file exceeds the 1 MiB firmware area.");
    // Padding makes up the last page: a header and images of 1524 bytes together need a file of
    // 1536, which is 6 pages.
    if (size % kSabrelFirmwarePageBytes != 0)
        return fail(error, "The SabrelVNA firmware file size must be a multiple of 256 bytes.");
    return true;
}

bool checkMagic(const QByteArray& image, quint8 hwId, QString* error)
{
    const auto* const hardware = std::ranges::find(kHardware, hwId, &Hardware::id);
    if (hardware == kHardware.end()) {
        return fail(
            error,
            QString("Firmware updates are unsupported for SabrelVNA hardware ID 0x%1.").arg(hwId, 2, 16, QChar('0')));
    }
    if (!image.startsWith(hardware->magic)) {
        return fail(
            error,
            QString("The firmware header does not match this SabrelVNA hardware (expected %1).").arg(hardware->magic));
    }
    return true;
}

bool checkImages(const QByteArray& image, QString* error)
{
    const auto field = [&image](int offset) { return qFromLittleEndian<quint32>(image.constData() + offset); };
    const quint32 fpgaOffset = field(4);
    const quint32 fpgaSize = field(8);
    const quint32 cpuOffset = field(12);
    const quint32 cpuSize = field(16);
    const quint32 checksum = field(20);

    // These limits also keep the sums of offsets and sizes below far under 32 bits, so none of
    // them can wrap around.
    if (fpgaSize < 1 || fpgaSize > kMaxFpgaBytes)
        return fail(error, "The SabrelVNA FPGA image size is out of range.");
    if (cpuSize < 1 || cpuSize > kMaxCpuBytes)
        return fail(error, "The SabrelVNA CPU image size is out of range.");
    // The images must lie back to back after the header: an FPGA image of 1000 bytes puts the CPU
    // image at 1024. The checksum relies on this, as it runs over both in one go.
    if (fpgaOffset != kHeaderBytes || cpuOffset != kHeaderBytes + fpgaSize)
        return fail(error, "The SabrelVNA firmware header has invalid FPGA or CPU offsets.");
    if (image.size() < cpuOffset + cpuSize)
        return fail(error, "The SabrelVNA firmware file is truncated.");
    const auto* const images = reinterpret_cast<const Bytef*>(image.constData() + kHeaderBytes);
    // The header and the padding after the CPU image are not part of the sum.
    if (crc32(kChecksumSeed, images, fpgaSize + cpuSize) != checksum)
        return fail(error, "The SabrelVNA firmware checksum does not match the header.");
    return true;
}

} // namespace

bool checkSabrelFirmwareFile(const QByteArray& image, int hwId, int hwRevision, QString* error, bool protocolMismatch)
{
    if (!checkSize(image.size(), error))
        return false;
    if (quint8(hwRevision) <= 'A')
        return fail(error, "SabrelVNA USB firmware updates require hardware revision B or later.");
    // A protocol mismatch skips the magic only; the sizes, offsets and checksum must hold in
    // either case.
    return (protocolMismatch || checkMagic(image, quint8(hwId), error)) && checkImages(image, error);
}
