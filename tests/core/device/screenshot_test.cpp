/*
 * Checks the conversion of raw screen pixels and the recognition of image files by their first
 * bytes.
 */
#include "core/device/screenshot.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

TEST(Screenshot, ExpandsPixelsAndLeavesMissingOnesBlack)
{
    // Channels are scaled and cut down: in 8410, red is 16 of 31, and 16 * 255 / 31 gives 131, or
    // 83 in hex. The lone last byte makes no pixel.
    EXPECT_EQ(rgb565ToRgb888(QByteArray::fromHex("f800 07e0 001f ffff 8410 ff"), 6),
              QByteArray::fromHex("ff0000 00ff00 0000ff ffffff 838183 000000"));
    EXPECT_TRUE(rgb565ToRgb888("ab", -1).isEmpty());
}

TEST(Screenshot, TellsImageFilesFromRawPixels)
{
    // The explicit lengths keep the zero bytes, which a plain literal would end at.
    const std::pair<QByteArray, ImageFormat> cases[] = {
        {"", ImageFormat::NoData},  {"B", ImageFormat::Raw},           {"BM", ImageFormat::Bmp},
        {"II*", ImageFormat::Raw},  {{"II*\0", 4}, ImageFormat::Tiff}, {{"MM\0*x", 5}, ImageFormat::Tiff},
        {"MM**", ImageFormat::Raw},
    };
    for (const auto& [bytes, format] : cases)
        EXPECT_EQ(sniffImageFormat(bytes), format) << bytes.toStdString();
}
