/*
 * Drives the DfuSe engine against an emulated bootloader and checks the order of its flash
 * operations, its progress figures, its time limits and its error texts. Bench ties the two
 * together: the engine talks through a transport opened on the emulator and takes its clock from
 * there, so the ten-second limits are measured in emulated time. Faults are chosen through the
 * emulator's options, and its history then shows how far a write came. FixedStatus replaces the
 * emulator where a reply is needed that does not depend on the requests.
 */
#include "firmware/dfuse.h"
#include "tests/support/dfu_emulator.h"
#include "tests/support/firmware_files.h"
#include "tests/support/printers.h"

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;
using Leaving = DfuEmulator::Leaving;

constexpr quint32 kBase = DfuEmulator::kFlashBase;

/// The engine on an emulated bootloader.
struct Bench
{
    explicit Bench(DfuEmulator::Options options = {})
        : device(std::move(options))
    {
    }

    // The order of these members matters: the transport is opened on the device, and the engine
    // takes the transport's pointer and the device's clock. Destruction runs the other way round,
    // so the engine goes first.
    DfuEmulator device;
    std::unique_ptr<DfuTransport> transport = device.access().open(DfuEmulator::device(), nullptr);
    QStringList reports;
    DfuSe engine{transport.get(),
                 [this](int percent, const QString& step) { reports << step + ' ' + QString::number(percent); },
                 device.access().clock};
};

/// A bootloader that takes every request and always reports the same.
class FixedStatus : public DfuTransport
{
public:
    // Builds the six bytes of a DFU status reply: the status, three bytes of poll timeout (zero,
    // so no wait is asked for), the state and a string index.
    FixedStatus(char status, char state)
        : reply_(status + QByteArray(3, 0) + state + '\0')
    {
    }
    bool controlOut(quint8, quint16, const QByteArray&) override { return true; }
    bool controlIn(quint8, quint16, int, QByteArray& out) override
    {
        out = reply_;
        return true;
    }
    QString interfaceString() const override { return {}; }

private:
    QByteArray reply_;
};

TEST(DfuSe, ErasesEachTouchedPageOnceAndProgramsEveryElement)
{
    Bench bench({.startsInError = true});
    // The first element starts at 0x0800AC78 and its last byte is 0x0800BFFF, so the page at
    // 0x0800C000 must stay untouched. The empty element erases nothing, "abcd" straddles two
    // pages, and "efgh" lies in a page that is already on the list.
    const FirmwareImage image{{{kBase + 0xC000 - 5000, firmwareBytes(5000)}, // ends exactly with its page
                               {kBase + 0x20004, {}},
                               {kBase + 0x3FFE, "abcd"},
                               {kBase + 0x8000, "efgh"}}};
    ASSERT_TRUE(bench.engine.write(image, false, false));

    // Erasing comes entirely before writing, because a later erase could wipe an element that
    // shares the page. The 5000 bytes go out as 2048 + 2048 + 904.
    EXPECT_THAT(bench.device.history(),
                ElementsAre("erase 08008000", "erase 08000000", "erase 08004000", "address 0800ac78",
                            "write 0800ac78 2048", "write 0800b478 2048", "write 0800bc78 904", "address 08003ffe",
                            "write 08003ffe 4", "address 08008000", "write 08008000 4"));
    // Three erases and five writes make eight steps, and the percentage is rounded down: 3 of 8 is
    // 37.
    EXPECT_THAT(bench.reports, ElementsAre("Erasing 12", "Erasing 25", "Erasing 37", "Writing 50", "Writing 62",
                                           "Writing 75", "Writing 87", "Writing 100"));
    DfuStatus status;
    ASSERT_TRUE(bench.engine.getStatus(&status));
    EXPECT_EQ(status.state, DfuState::Idle);
}

TEST(DfuSe, VerifyingContinuesTheOnePercentage)
{
    Bench bench;
    ASSERT_TRUE(bench.engine.write({{{kBase, firmwareBytes(4096)}, {kBase + 0x2000, "ab"}}}, true, false));
    // One erase, three writes and three reads make seven steps, so the first read ends at 5/7, or
    // 71. Each element repeats its last figure when its comparison ends, hence 85 and 100 twice.
    EXPECT_THAT(bench.reports, ElementsAre("Erasing 14", "Writing 28", "Writing 42", "Writing 57", "Verifying 71",
                                           "Verifying 85", "Verifying 85", "Verifying 100", "Verifying 100"));

    // An empty progress callback must be accepted.
    DfuSe silent(bench.transport.get(), {});
    EXPECT_TRUE(silent.write({{{kBase, "ab"}}}, true, false));
}

TEST(DfuSe, SendsNothingUnlessEveryByteFits)
{
    const QString oneMiB = DfuEmulator::Options().layoutText;
    // The address named is the first one outside. 3968 MiB above 0x08000000 end exactly at
    // 0x100000000, a value that 32-bit arithmetic would wrap to 0. Without a layout text 128 KiB
    // are assumed, so byte 131073 is the first that does not fit.
    const struct
    {
        QString layout;
        FirmwareImage::Element element;
        const char* outside;
    } cases[] = {
        {oneMiB, {0x080FFFFF, "ab"}, "0x08100000"},
        {oneMiB, {0x07FFFFFF, "ab"}, "0x07ffffff"},
        {oneMiB, {0xFFFFFFFE, "abcd"}, "0xfffffffe"},
        {"/0x08000000/3968*1Mg,1*1Mg", {0xFFFFFFFE, "abcd"}, "0x100000000"},
        {"", {kBase, QByteArray(131073, 'a')}, "0x08020000"},
    };
    for (const auto& [layout, element, outside] : cases) {
        Bench bench({.layoutText = layout});
        EXPECT_FALSE(bench.engine.write({{{kBase, "fits"}, element}}, true, true));
        EXPECT_EQ(bench.engine.error(), QString("the image does not fit the flash (%1)").arg(outside));
        // The first element would fit, yet the whole image is checked before any request goes out.
        EXPECT_EQ(bench.device.requestCount(), 0);
    }
}

TEST(DfuSe, AFailureEndsTheWriteWhereItIs)
{
    const struct
    {
        DfuEmulator::Options fault;
        const char* error;
        // The 20000 bytes span two 16 KiB pages. In the second case the layout claims 128 KiB
        // pages, so a single erase is sent and programming fails at 0x08004000. The stuck bit sits
        // in the last byte, at offset 19999 or 0x4E1F. Reads leave no trace in the history, so a
        // failed verification ends on the address command before it.
        const char* lastAction;
    } cases[] = {
        {{.unerasableSectorAt = 0x08004000}, "bootloader: cannot erase", "erase 08000000"},
        {{.layoutText = "/0x08000000/8*128Kg"}, "bootloader: cannot program", "write 08003800 2048"},
        {{.unplugWhenWritingAt = 0x08001000},
         "download request failed (control transfer 1 failed: LIBUSB_ERROR_NO_DEVICE)",
         "write 08000800 2048"},
        {{.shortReadAt = 0x08001800}, "read failed at 0x08001800", "address 08000000"},
        {{.stuckBitAt = 0x08004E1F}, "verify failed at 0x08004e1f", "address 08000000"},
    };
    for (const auto& [fault, error, lastAction] : cases) {
        Bench bench(fault);
        EXPECT_FALSE(bench.engine.write({{{kBase, QByteArray(20000, 0)}}}, true, true));
        EXPECT_EQ(bench.engine.error(), error);
        EXPECT_EQ(bench.device.history().last(), lastAction);
    }
}

TEST(DfuSe, AsksAgainAfterThreeStallsButNotAfterFour)
{
    // The count starts anew with each download, since this write needs several and stalls three
    // times on each.
    Bench patient({.stallsPerDownload = 3});
    EXPECT_TRUE(patient.engine.write({{{kBase, "ab"}}}, true, true));
    EXPECT_TRUE(patient.engine.leftDfu());

    Bench stalled({.stallsPerDownload = 4});
    EXPECT_FALSE(stalled.engine.setAddress(kBase));
    EXPECT_EQ(stalled.engine.error(), "no status from the bootloader (control transfer 3 failed: LIBUSB_ERROR_PIPE)");
}

TEST(DfuSe, GivesUpOnABusyBootloaderAfterTenSeconds)
{
    Bench bench({.staysBusy = true});
    EXPECT_FALSE(bench.engine.setAddress(kBase));
    EXPECT_EQ(bench.engine.error(), "the bootloader stays busy (unplug and re-plug it if the update does not finish)");
    EXPECT_NEAR(bench.device.nowMs(), 10'000, 5);

    // The limit applies to each call, so a second one waits another ten seconds.
    EXPECT_FALSE(bench.engine.toIdle());
    EXPECT_EQ(bench.engine.error(),
              "the bootloader does not return to idle (unplug and re-plug it if the update does not finish)");
    EXPECT_NEAR(bench.device.nowMs(), 20'000, 5);
}

TEST(DfuSe, SleepsOnlyAfterAnAbortAndNeverPastItsLimit)
{
    // The three requests of toIdle take 3 ms of its 10 s.
    for (const auto& [demandedMs, sleptMs] : {std::pair{300, 300}, {0xFFFFFF, 9997}}) {
        Bench bench({.pollTimeoutMs = demandedMs});
        // The bootloader starts idle and setAddress polls without sleeping, however long a timeout
        // it demands. The toIdle after it has something to abort and does sleep.
        ASSERT_TRUE(bench.engine.toIdle() && bench.engine.setAddress(kBase));
        EXPECT_EQ(bench.device.sleptMs(), 0);
        ASSERT_TRUE(bench.engine.toIdle());
        EXPECT_EQ(bench.device.sleptMs(), sleptMs);
    }
}

TEST(DfuSe, NamesUnknownStatusesAndStates)
{
    const struct
    {
        char status, state;
        const char* error;
    } cases[] = {
        {15, 5, "bootloader: unexpected request"},
        {16, 5, "bootloader: error 16"},
        {0, 9, "unexpected bootloader state 9"},
    };
    for (const auto& [status, state, error] : cases) {
        FixedStatus transport(status, state);
        DfuSe engine(&transport, {});
        EXPECT_FALSE(engine.setAddress(kBase));
        EXPECT_EQ(engine.error(), error);
    }
}

TEST(DfuSe, OnlyAVanishedBootloaderHasLeftDfu)
{
    // Accepting the request and leaving are separate results: a device that hangs or replies short
    // counts as accepted, but not as gone.
    const struct
    {
        DfuEmulator::Options options;
        bool accepted, left;
    } cases[] = {
        {{.leaving = Leaving::Vanishes}, true, true},       {{.leaving = Leaving::ManifestsAndStays}, true, false},
        {{.leaving = Leaving::Hangs}, true, false},         {{.leaving = Leaving::RepliesShort}, true, false},
        {{.leaving = Leaving::ReportsError}, false, false},
    };
    for (const auto& [options, accepted, left] : cases) {
        SCOPED_TRACE(int(options.leaving));
        Bench bench(options);
        EXPECT_EQ(bench.engine.leave(kBase), accepted);
        EXPECT_EQ(bench.engine.leftDfu(), left);
    }
}

} // namespace
