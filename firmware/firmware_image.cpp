/*
 * Turns a firmware file into blocks of bytes at absolute addresses. loadFirmwareImage() reads the
 * file and picks a parser by its suffix; the HEX parser goes line by line and carries the upper
 * address from record to record, while the DfuSe parser checks the CRC and then cuts targets and
 * elements off the front of a view. The parsers append as they go, so after a failure the image
 * may hold a part of the file.
 */
#include "firmware/firmware_image.h"

#include "firmware/firmware_file.h"

#include <QtEndian>

#include <numeric>

#include <zlib.h>

namespace {

bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

namespace hex {

enum class RecordType : quint8 { Data = 0, EndOfFile = 1, ExtendedSegmentAddress = 2, ExtendedLinearAddress = 4 };

struct Record
{
    RecordType type = RecordType::Data;
    quint16 offset = 0;
    QByteArray data;
};

/// Count, two bytes of offset, type and checksum.
constexpr qsizetype kFrameBytes = 5;

bool parseRecord(const QByteArray& line, int lineNumber, Record* record, QString* error)
{
    // The line must not be empty. fromHex() skips characters that are not hex digits, so damage
    // shows up in the length or the checksum.
    const QByteArray bytes = QByteArray::fromHex(line.sliced(1));
    // The first byte counts the data only: a record with 16 data bytes must be 21 bytes long.
    if (!line.startsWith(':') || bytes.size() < kFrameBytes || bytes.size() != quint8(bytes[0]) + kFrameBytes)
        return fail(error, QString("bad HEX record on line %1").arg(lineNumber));
    // The checksum brings the sum of all bytes to 0 modulo 256: for 00 00 00 01 FF it is 0x100,
    // whose low byte is 0.
    if (quint8(std::accumulate(bytes.begin(), bytes.end(), 0)) != 0)
        return fail(error, QString("HEX checksum error on line %1").arg(lineNumber));

    *record = {RecordType(bytes[3]), qFromBigEndian<quint16>(bytes.data() + 1), bytes.sliced(4).chopped(1)};
    return true;
}

/// Adds a data record to the image, or moves the address that the offsets of later records count from.
void apply(const Record& record, quint32* upperAddress, FirmwareImage* image)
{
    if (record.type == RecordType::Data) {
        const quint32 address = *upperAddress + record.offset;
        // Only the last element is compared, so a gap or a step back starts a new one and file
        // order is kept.
        if (!image->elements.isEmpty() && image->elements.last().end() == address)
            image->elements.last().data.append(record.data);
        else
            image->elements.append({address, record.data});
    } else if (record.data.size() == 2) {
        // A linear value of 0x0800 puts later records at 0x08000000; a segment value of 0x1000
        // puts them at 0x10000.
        const quint32 value = qFromBigEndian<quint16>(record.data.data());
        if (record.type == RecordType::ExtendedSegmentAddress)
            *upperAddress = value << 4;
        else if (record.type == RecordType::ExtendedLinearAddress)
            *upperAddress = value << 16;
    }
}

} // namespace hex

namespace dfuse {

constexpr qsizetype kPrefixBytes = 11;
constexpr qsizetype kTargetPrefixBytes = 274;
constexpr qsizetype kElementHeaderBytes = 8;
constexpr qsizetype kSuffixBytes = 16;
constexpr qsizetype kCrcBytes = 4;

// Does not check the range: the caller ensures that four bytes exist at `offset`.
quint32 wordAt(QByteArrayView bytes, qsizetype offset)
{
    return qFromLittleEndian<quint32>(bytes.data() + offset);
}

/// Takes one target, with its elements, off the front of `rest`.
bool takeTarget(QByteArrayView& rest, FirmwareImage* image, QString* error)
{
    if (rest.size() < kTargetPrefixBytes || !rest.startsWith("Target"))
        return fail(error, "bad DfuSe target");
    // The count fills the last four bytes of the prefix, and the elements follow directly.
    const quint32 elementCount = wordAt(rest, kTargetPrefixBytes - 4);
    rest = rest.sliced(kTargetPrefixBytes);

    for (quint32 i = 0; i < elementCount; ++i) {
        if (rest.size() < kElementHeaderBytes)
            return fail(error, "bad DfuSe element");
        const qsizetype size = wordAt(rest, 4);
        // The check above keeps the right-hand side from going negative.
        if (size > rest.size() - kElementHeaderBytes)
            return fail(error, "DfuSe element beyond the end of the file");
        // Copies the bytes, since `rest` is only a view into the file.
        image->elements.append({wordAt(rest, 0), rest.sliced(kElementHeaderBytes, size).toByteArray()});
        rest = rest.sliced(kElementHeaderBytes + size);
    }
    return true;
}

} // namespace dfuse
} // namespace

qint64 FirmwareImage::size() const
{
    qint64 bytes = 0;
    for (const Element& element : elements)
        bytes += element.data.size();
    return bytes;
}

bool parseIntelHex(const QByteArray& file, FirmwareImage* image, QString* error)
{
    quint32 upperAddress = 0;
    bool ended = false;
    int lineNumber = 0;
    for (qsizetype start = 0; start < file.size() && !ended;) {
        const qsizetype lineFeed = file.indexOf('\n', start);
        // The last line may lack a line feed; trimming below also removes the carriage return of
        // Windows line ends.
        const qsizetype end = lineFeed < 0 ? file.size() : lineFeed;
        const QByteArray line = file.sliced(start, end - start).trimmed();
        start = end + 1;
        ++lineNumber;
        if (line.isEmpty())
            continue;

        hex::Record record;
        if (!hex::parseRecord(line, lineNumber, &record, error))
            return false;
        hex::apply(record, &upperAddress, image);
        // Whatever follows the end-of-file record is not read.
        ended = record.type == hex::RecordType::EndOfFile;
    }

    if (image->size() == 0)
        return fail(error, "no data in the HEX file");
    // Nothing else tells a file that was cut at a line end from a whole one.
    return ended || fail(error, "the HEX file has no end-of-file record");
}

bool parseDfuSeFile(const QByteArray& file, FirmwareImage* image, QString* error)
{
    using namespace dfuse;
    if (file.size() < kPrefixBytes + kSuffixBytes || !file.startsWith("DfuSe"))
        return fail(error, "not a DfuSe file");
    if (!file.last(8).startsWith("UFD") || wordAt(file, file.size() - kCrcBytes) != dfuSuffixCrc(file))
        return fail(error, "DfuSe file suffix or CRC is wrong");

    // The suffix is cut off as well, so no element can reach into it.
    QByteArrayView rest = QByteArrayView(file).sliced(kPrefixBytes).chopped(kSuffixBytes);
    const int targetCount = quint8(file[kPrefixBytes - 1]);
    for (int i = 0; i < targetCount; ++i) {
        if (!takeTarget(rest, image, error))
            return false;
    }
    return image->size() > 0 || fail(error, "no data in the DfuSe file");
}

quint32 dfuSuffixCrc(const QByteArray& file)
{
    // Keeps the length from going negative for a file shorter than the CRC itself.
    const qsizetype covered = qMax<qsizetype>(file.size() - dfuse::kCrcBytes, 0);
    // zlib complements its result at the end; the second complement undoes that.
    return ~quint32(crc32_z(0, reinterpret_cast<const Bytef*>(file.constData()), covered));
}

bool loadFirmwareImage(const QString& path, FirmwareImage* image, QString* error, quint32 rawBase)
{
    const std::optional<QByteArray> file = readFirmwareFile(path, error);
    if (!file)
        return false;
    // Cleared only after the file was read, so a read error leaves the old image in place.
    image->elements.clear();

    const QString suffix = path.section('.', -1).toLower();
    if (suffix == "hex")
        return parseIntelHex(*file, image, error);
    if (suffix == "dfu")
        return parseDfuSeFile(*file, image, error);
    if (file->isEmpty())
        return fail(error, "the file is empty");
    image->elements.append({rawBase, *file});
    return true;
}
