// Firmware files, and the description of the flash that they go into.

#include "core/device/sabrel/sabrel_firmware.h"
#include "firmware/firmware_image.h"
#include "firmware/flash_layout.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/support/firmware_files.h"
#include "tests/support/sabrel_emulator.h"

#include <QtEndian>

#include <numeric>

namespace {

using ImageParser = bool (*)(const QByteArray&, FirmwareImage*, QString*);

bool parseImage(ImageParser parse, const QByteArray& file)
{
    FirmwareImage image;
    QString error;
    const bool ok = parse(file, &image, &error);
    // Holds in both directions: a refusal must give a reason, and an accepted file must leave
    // `error` empty.
    require(ok == error.isEmpty(), "a refusal has a reason");
    require(!ok || (image.size() > 0 && image.size() < file.size()), "an image holds bytes of its file");
    return ok;
}

QList<FirmwareImage::Element> twoElements()
{
    // The second element starts 64 KiB after the first, which is only 40 bytes long, so the image
    // has a gap.
    return {{kDefaultFlashBase, firmwareBytes(40)}, {kDefaultFlashBase + 0x10000, firmwareBytes(8)}};
}

QByteArray withHexChecksums(const QByteArray& file)
{
    QByteArrayList lines = file.split('\n');
    for (QByteArray& line : lines) {
        if (const QByteArray bytes = QByteArray::fromHex(line); !bytes.isEmpty()) {
            // The last byte is the checksum and makes the record's bytes add up to 0 modulo 256.
            // For :00000001FF the others add up to 1, and -1 as a byte is FF. fromHex skips the
            // colon and any stray characters, so every line with a hex byte comes out as a tidy
            // record.
            const char sum = char(-std::accumulate(bytes.begin(), bytes.end() - 1, 0));
            line = ':' + (bytes.chopped(1) + sum).toHex();
        }
    }
    return lines.join('\n');
}

bool runHex(const QByteArray& input)
{
    parseImage(parseIntelHex, withHexChecksums(input));
    return parseImage(parseIntelHex, input);
}

QByteArrayList hexSeeds()
{
    return {intelHexFile(twoElements())};
}

bool runDfuSe(const QByteArray& input)
{
    constexpr int kSuffixBytes = 16;
    // Replaces the last 16 bytes with a suffix that fits the mutated body. An input shorter than
    // that gives an empty body.
    parseImage(parseDfuSeFile, withDfuSuffix(input.left(input.size() - kSuffixBytes)));
    return parseImage(parseDfuSeFile, input);
}

QByteArrayList dfuSeSeeds()
{
    return {dfuSeFile({twoElements()}), dfuSeFile({{}, twoElements()})};
}

bool runVnafw(const QByteArray& input)
{
    // The checksum is checked last, so only the length needs help.
    const qsizetype pages = input.size() / kSabrelFirmwarePageBytes + 1;
    // Rounds up to whole pages with spaces, adding a full page when the length already fits. Even
    // an empty input becomes one page, which is why the read at size / 2 is in range.
    const QByteArray padded = input.leftJustified(pages * kSabrelFirmwarePageBytes);
    // The input chooses the hardware ID to be checked against, and through its parity the last
    // argument too.
    const int hwId = quint8(padded.at(input.size() / 2));
    checkSabrelFirmwareFile(padded, hwId, 'B', nullptr, hwId % 2 == 0);

    QString error;
    const bool ok = checkSabrelFirmwareFile(input, 1, 'B', &error, false);
    require(ok == error.isEmpty(), "a refusal has a reason");
    if (ok) {
        // Widened to 64 bits, so that 0xFFFFFFFF + 1 gives 0x100000000 and does not wrap to 0,
        // which would let an oversized image pass.
        const auto field = [&input](int offset) { return qint64(qFromLittleEndian<quint32>(input.data() + offset)); };
        require(field(4) + field(8) <= field(12) && field(12) + field(16) <= input.size(), "both images are inside");
    }
    return ok;
}

QByteArrayList vnafwSeeds()
{
    return {SabrelEmulator::firmwareFile(100, 60)};
}

bool runFlashLayout(const QByteArray& input)
{
    bool ok = false;
    const FlashLayout layout = parseFlashLayout(QString::fromLatin1(input), &ok);
    const quint64 size = layout.totalSize();
    const quint64 end = layout.base + size;
    // Checked even when the text was refused. `end` is one past the last byte, so it may equal 4
    // GiB exactly, and no page may begin there.
    require(end <= quint64(1) << 32 && layout.pageSize(end) == 0, "the flash ends, within the address space");
    // Without any bytes `end - 1` would lie below the base, so there is no address to probe.
    if (size == 0)
        return false;
    for (const quint64 address : {quint64(layout.base), layout.base + size / 3, end - 1}) {
        const quint64 start = layout.pageStart(address);
        const quint64 next = start + layout.pageSize(address);
        require(layout.base <= start && start <= address && address < next && next <= end, "a page holds its address");
        // For the last page `next` is `end`, so pageStart must return that address unchanged too.
        require(layout.pageStart(next) == next, "pages lie back to back");
    }
    return ok;
}

QByteArrayList flashLayoutSeeds()
{
    // The first seed adds up to 4 * 16 + 64 + 7 * 128 = 1024 KiB. The second begins 64 KiB below 4
    // GiB, so its 1 MiB sectors reach past the limit that runFlashLayout checks.
    return {"@Internal Flash  /0x08000000/04*016Kg,01*064Kg,07*128Kg", "@Flash /0xFFFF0000/2*1Mg,8*256 g/0x0/1*1Ka"};
}

} // namespace

std::vector<FuzzTarget> firmwareTargets()
{
    return {{"hex", runHex, hexSeeds},
            {"dfuse", runDfuSe, dfuSeSeeds},
            {"vnafw", runVnafw, vnafwSeeds},
            {"flash_layout", runFlashLayout, flashLayoutSeeds}};
}
