/*
 * Checks how a DfuSe memory description becomes a base address and regions of equal pages, and how
 * addresses are then mapped to pages.
 */
#include "firmware/flash_layout.h"

#include <gtest/gtest.h>

namespace {

TEST(FlashLayout, ReadsTheMemoryDescription)
{
    // Numbers with leading zeros are decimal, so 016 is 16. Units other than K and M, the small k
    // included, count bytes. Unusable entries are skipped, a second address section is ignored,
    // and numbers too large for their field become 0.
    const struct
    {
        const char* text;
        quint32 base;
        QList<FlashLayout::Region> regions;
    } cases[] = {
        {"@Internal Flash  /0x08000000/04*016Kg,01*064Kg", 0x08000000, {{4, 16384}, {1, 65536}}},
        {"@Flash / 0x0800c000 /2 * 1 Mg,,junk,3*128 e/0x1FFF0000/9*9Kg", 0x0800C000, {{2, 1048576}, {3, 128}}},
        {"/0x08000000/8*16kg", 0x08000000, {{8, 16}}},
        {"/0x108000000/99999999999*2Kg", 0, {{0, 2048}}},
        {"/0x00200000/", 0x00200000, {}},
        {"64*2Kg", 0x08000000, {}},
    };
    for (const auto& [text, base, regions] : cases) {
        SCOPED_TRACE(text);
        // Starts as the opposite of what is expected, so the parser has to set it.
        bool ok = regions.isEmpty();
        const FlashLayout layout = parseFlashLayout(text, &ok);
        EXPECT_EQ(layout.base, base);
        EXPECT_EQ(layout.regions, regions);
        EXPECT_EQ(ok, !regions.isEmpty());
    }
}

TEST(FlashLayout, FindsThePageOfAnAddress)
{
    const FlashLayout layout = parseFlashLayout("/0x08000000/04*016Kg,5*0Kg,01*064Kg");
    EXPECT_EQ(layout.totalSize(), 131072);

    // Outside the flash the size is 0 and the address itself comes back. The empty region of 0 KB
    // pages must not lead to a division by zero.
    const struct
    {
        quint64 address, start, size;
    } cases[] = {
        {0x07FFFFFF, 0x07FFFFFF, 0},     {0x08000000, 0x08000000, 16384}, {0x08004100, 0x08004000, 16384},
        {0x0800FFFF, 0x0800C000, 16384}, {0x0801FFFF, 0x08010000, 65536}, {0x08020000, 0x08020000, 0},
    };
    for (const auto& [address, start, size] : cases) {
        EXPECT_EQ(layout.pageStart(address), start);
        EXPECT_EQ(layout.pageSize(address), size) << std::hex << address;
    }
}

TEST(FlashLayout, EndsWithTheAddressSpace)
{
    // The product exceeds even 64 bits; what counts is the 1 MiB left below 0x100000000.
    const FlashLayout layout = parseFlashLayout("/0xFFF00000/2147483647*2147483647Mg,4*16Kg");
    EXPECT_EQ(layout.totalSize(), 0x100000);
    EXPECT_EQ(layout.pageStart(0xFFFFFFFF), 0xFFF00000);
    EXPECT_EQ(layout.pageSize(0x100000000), 0);
    EXPECT_EQ(layout.pageSize(0), 0);
}

} // namespace
