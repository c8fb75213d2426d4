/*
 * Checks the three ways a firmware file becomes a list of address and data elements: Intel HEX,
 * DfuSe and raw binary. parsed() and expectRefusals() take the parser as a parameter, so both text
 * and binary formats share the same success and failure checks. Most input is built by the support
 * helpers and then damaged at one spot, so that a refusal can be traced to a single cause. The
 * last tests go through loadFirmwareImage, which picks the parser by file name and reports file
 * errors.
 */
#include "firmware/firmware_image.h"
#include "tests/support/firmware_files.h"
#include "tests/support/printers.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using Elements = QList<FirmwareImage::Element>;

const QByteArray kEnd = hexRecord(1, 0);

struct Refusal
{
    QByteArray file;
    const char* error;
};

template <typename Parser>
Elements parsed(Parser parse, const QByteArray& file)
{
    // A failed parse is recorded with the parser's own message but does not stop the test; the
    // elements are returned as they are.
    FirmwareImage image;
    QString error;
    EXPECT_TRUE(parse(file, &image, &error)) << error.toStdString();
    return image.elements;
}

template <typename Parser>
void expectRefusals(Parser parse, const QList<Refusal>& refusals)
{
    // The loop must go by reference: the case number is the distance of the element from the start
    // of the list, which a copy would not have.
    for (const Refusal& refusal : refusals) {
        FirmwareImage image;
        QString error;
        EXPECT_FALSE(parse(refusal.file, &image, &error)) << refusal.error;
        EXPECT_EQ(error, refusal.error) << "case " << &refusal - refusals.data();
    }
}

TEST(IntelHex, ReadsWhatSrecCatWrites)
{
    // The 16 bytes at 0x0800FFF8 run across a 64 KiB boundary and must stay one element. The start
    // address record adds no data. A record's bytes sum to 0 modulo 256, as in 02 + 04 + 08 + F2 =
    // 0x100.
    const QByteArray file = ":020000040800F2\r\n"
                            ":10FFF800517561726C796E21517561726C796E21DF\r\n"
                            ":020000040802F0\r\n"
                            ":03000000A5A5A50E\r\n"
                            ":0400000508000101ED\r\n"
                            ":00000001FF\r\n";
    EXPECT_EQ(parsed(parseIntelHex, file), (Elements{{0x0800FFF8, "Quarlyn!Quarlyn!"}, {0x08020000, "\xA5\xA5\xA5"}}));
}

TEST(IntelHex, FollowsAddressRecordsAndJoinsOnlyWhatContinues)
{
    // "ef" ends where "ab" begins but comes later in the file, so it is not joined. The segment
    // record gives 0x1234 * 16 + 1 = 0x12341, and the address record of three bytes after it
    // changes nothing. {2, 0} is two zero bytes, which put "i" at address 0; it must not count as
    // the continuation of "h" at 0xFFFFFFFF.
    const QByteArray file = hexRecord(0, 0x10, "ab") + "\n  " + hexRecord(0, 0x12, "cd") + hexRecord(0, 0x0E, "ef") +
                            hexRecord(2, 0, "\x12\x34") + hexRecord(4, 0, "\x01\x02\x03") + hexRecord(0, 1, "g") +
                            hexRecord(4, 0, "\xFF\xFF") + hexRecord(0, 0xFFFF, "h") + hexRecord(4, 0, {2, 0}) +
                            hexRecord(0, 0, "i") + kEnd + "never read";
    EXPECT_EQ(parsed(parseIntelHex, file),
              (Elements{{0x10, "abcd"}, {0x0E, "ef"}, {0x12341, "g"}, {0xFFFFFFFF, "h"}, {0, "i"}}));
}

TEST(IntelHex, RefusesDamagedFiles)
{
    const QByteArray data = hexRecord(0, 0, "abcd");
    expectRefusals(parseIntelHex,
                   {
                       {"\r\n\n" + QByteArray(data).replace(':', ';') + kEnd, "bad HEX record on line 3"},
                       {data + ":\n" + kEnd, "bad HEX record on line 2"},
                       {data.chopped(3), "bad HEX record on line 1"},
                       {data + QByteArray(data).replace("61", "60") + kEnd, "HEX checksum error on line 2"},
                       {data + data, "the HEX file has no end-of-file record"},
                       {"", "no data in the HEX file"},
                       {kEnd + data, "no data in the HEX file"},
                       {hexRecord(0, 4) + kEnd, "no data in the HEX file"},
                   });
}

TEST(DfuSeFile, TakesTheElementsOfEveryTarget)
{
    // Elements keep the order of the file, are not sorted by address, and stay in the list even
    // when empty.
    const Elements first{{0x08004000, "late"}, {0x08000004, ""}, {0x08000000, "early"}};
    const Elements second{{0x1FFFC000, firmwareBytes(300)}};
    EXPECT_EQ(parsed(parseDfuSeFile, dfuSeFile({first, {}, second})), first + second);
}

TEST(DfuSeFile, SuffixCrcIsCrc32WithoutTheFinalComplement)
{
    // The last four bytes are the place of the CRC itself and are left out, so this is the CRC of
    // "123456789". A shorter input leaves nothing to sum, and the initial value comes back.
    EXPECT_EQ(dfuSuffixCrc("123456789...."), ~0xCBF43926u);
    EXPECT_EQ(dfuSuffixCrc("123"), 0xFFFFFFFFu);
}

TEST(DfuSeFile, RefusesDamagedFiles)
{
    const QByteArray good = dfuSeFile({{{0x08000000, "abcdefgh"}}});
    // Replaces bytes and then adds a fresh suffix with a matching CRC. Without that, the CRC check
    // would refuse the file before the damaged field is looked at.
    const auto resealed = [&good](qsizetype offset, const QByteArray& bytes) {
        return withDfuSuffix(good.chopped(16).replace(offset, bytes.size(), bytes));
    };
    // The element's size field lies at offset 289. A size of 9 is one more than the 8 bytes
    // present, and 0xFFFFFFF8 would wrap to 0 in 32 bits once the 8 bytes of the element header
    // are added. 26 bytes are one too few for prefix and suffix together.
    expectRefusals(parseDfuSeFile, {
                                       {good.first(26), "not a DfuSe file"},
                                       {resealed(0, "d"), "not a DfuSe file"},
                                       {QByteArray(good).replace("abc", "abb"), "DfuSe file suffix or CRC is wrong"},
                                       {good.chopped(1), "DfuSe file suffix or CRC is wrong"},
                                       {resealed(11, "t"), "bad DfuSe target"},
                                       {resealed(10, "\x02"), "bad DfuSe target"},
                                       {withDfuSuffix(good.first(284)), "bad DfuSe target"},
                                       {resealed(281, "\x02"), "bad DfuSe element"},
                                       {resealed(289, "\x09"), "DfuSe element beyond the end of the file"},
                                       {resealed(289, "\xF8\xFF\xFF\xFF"), "DfuSe element beyond the end of the file"},
                                       {dfuSeFile({}), "no data in the DfuSe file"},
                                       {dfuSeFile({{{0x08000004, ""}}}), "no data in the DfuSe file"},
                                   });
}

TEST(FirmwareFile, TheSuffixChoosesTheFormat)
{
    const FirmwareFolder folder;
    const Elements elements{{0x08008000, "code"}};
    const QByteArray hex = intelHexFile(elements);
    FirmwareImage image;
    // The image is reused, so each load has to replace the former elements. The address 0x100
    // applies to raw files, while the other formats carry their own.
    const auto load = [&](const QString& name, const QByteArray& bytes) {
        EXPECT_TRUE(loadFirmwareImage(folder.write(name, bytes), &image, nullptr, 0x100));
        return image.elements;
    };
    EXPECT_EQ(load("firmware.HEX", hex), elements);
    EXPECT_EQ(load("image.Dfu", dfuSeFile({elements})), elements);
    EXPECT_EQ(load("firmware.hex.bin", hex), (Elements{{0x100, hex}}));
    EXPECT_EQ(load("firmware", hex), (Elements{{0x100, hex}}));
}

TEST(FirmwareFile, RefusesWhatCannotBeReadWhole)
{
    const FirmwareFolder folder;
    const QString largest = folder.write("largest.bin", {});
    // Exactly 64 MiB is still accepted. Resizing gives the file its length without writing that
    // much data.
    ASSERT_TRUE(QFile::resize(largest, 64 * 1024 * 1024));
    FirmwareImage image;
    EXPECT_TRUE(loadFirmwareImage(largest, &image, nullptr, 0));
    EXPECT_EQ(image.size(), 64 * 1024 * 1024);

    // /dev/zero reports no size and never ends, so the limit has to hold while reading and not
    // just for the size asked beforehand.
    const std::pair<QString, const char*> cases[] = {
        {folder.path("missing.bin"), "No such file or directory"},
        {folder.write("empty.bin", {}), "the file is empty"},
        {"/proc/self/mem", "Input/output error"}, // opens, but its first page cannot be read
        {"/dev/zero", "the file is too large"},
    };
    for (const auto& [path, expected] : cases) {
        QString error;
        EXPECT_FALSE(loadFirmwareImage(path, &image, &error, 0));
        EXPECT_EQ(error, expected);
    }
}

} // namespace
