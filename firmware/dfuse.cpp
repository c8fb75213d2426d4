/*
 * Drives a DfuSe bootloader through control requests. Commands and data blocks go out through
 * download(), which then polls the status until the device has finished. write() works out the
 * pages, brings the device to idle, erases, programs, optionally reads back and can finally start
 * the firmware. Each wait takes a deadline from beginWaiting() and spends it, with a few stall
 * retries, in poll(). Failures travel up as false, with the text in error_. The address pointer
 * must be set before data moves, since block numbers are offsets from it.
 */
#include "firmware/dfuse.h"

#include "firmware/dfu_transport.h"

#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <array>

namespace {

// bRequest
constexpr quint8 kDownload = 1;
constexpr quint8 kUpload = 2;
constexpr quint8 kGetStatus = 3;
constexpr quint8 kClearStatus = 4;
constexpr quint8 kAbort = 6;

// Commands travel in block 0; data blocks count from 2, relative to the address pointer.
constexpr char kSetAddressCommand = 0x21;
constexpr char kErasePageCommand = 0x41;
constexpr quint16 kCommandBlock = 0;
constexpr quint16 kFirstDataBlock = 2;

// Also the stride of the block numbers: block 3 lands 2048 bytes after the address pointer, so
// only the last block of a transfer may be shorter.
constexpr qint64 kBlockBytes = 2048;
constexpr int kStatusBytes = 6;
constexpr qint64 kTimeLimitMs = 10'000;
constexpr int kStallRetries = 3;
constexpr FlashLayout::Region kFallbackRegion{64, 2048};

QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes(sizeof value, Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// Rounds up: 2048 bytes give 1 block, 2049 give 2, and no data gives 0.
qint64 blockCount(const FirmwareImage::Element& element)
{
    return (element.data.size() + kBlockBytes - 1) / kBlockBytes;
}

// In these states the device is still working on a block, so the waiting loops just ask again.
bool isBusy(DfuState state)
{
    return state == DfuState::DownloadSync || state == DfuState::DownloadBusy;
}

bool isDone(DfuState state)
{
    return state == DfuState::Idle || state == DfuState::DownloadIdle;
}

bool isManifesting(DfuState state)
{
    return state == DfuState::ManifestSync || state == DfuState::Manifest || state == DfuState::ManifestWaitReset;
}

} // namespace

QString dfuStatusText(int status)
{
    static constexpr std::array kTexts{"OK",
                                       "target not supported",
                                       "file wrong",
                                       "cannot write",
                                       "cannot erase",
                                       "erase check failed",
                                       "cannot program",
                                       "verify failed",
                                       "address out of range",
                                       "not done",
                                       "firmware corrupt",
                                       "vendor error",
                                       "unexpected USB reset",
                                       "unexpected power-on reset",
                                       "unknown error",
                                       "unexpected request"};
    // The number comes from the device, so it is checked against the table: 15 is the last known
    // one, and 16 becomes "error 16".
    return status >= 0 && status < std::ssize(kTexts) ? kTexts[status] : QString("error %1").arg(status);
}

/// What one operation has left of its time and its retries.
struct DfuSe::Patience
{
    // A point in the time of clock_.nowMs(), not a duration.
    qint64 deadlineMs;
    const char* expiryMessage;
    // Shared by all polls of one wait; an answer in between does not renew it.
    int stallRetries = kStallRetries;
};

/// Turns the pages erased and the blocks written and read back into one percentage.
class DfuSe::StepCounter
{
public:
    // Keeps a reference to `progress`, which must outlive the counter. A total of 0 becomes 1, so
    // the division in report() stays valid.
    StepCounter(const Progress& progress, qint64 total)
        : progress_(progress)
        , total_(std::max<qint64>(total, 1))
    {
    }

    // Shows steps without counting them: with 10 of 40 done and 5 ahead, 15 * 100 / 40 gives 37
    // percent.
    void report(const QString& step, qint64 stepsAhead) const
    {
        progress_(int(std::min<qint64>((done_ + stepsAhead) * 100 / total_, 100)), step);
    }

    void advance(const QString& step, qint64 steps = 1)
    {
        // Reports before counting, so the new steps enter the percentage once; the other way round
        // they would enter twice.
        report(step, steps);
        done_ += steps;
    }

private:
    const Progress& progress_;
    qint64 total_;
    qint64 done_ = 0;
};

// An empty `progress` is replaced by a function that does nothing, so later calls need no check.
// The layout is read from the device here, once.
DfuSe::DfuSe(DfuTransport* transport, Progress progress, DfuClock clock)
    : transport_(transport)
    , progress_(progress ? std::move(progress) : [](int, const QString&) {})
    , clock_(std::move(clock))
    , layout_(parseFlashLayout(transport->interfaceString()))
{
    // Only the regions are substituted; the base stays as parseFlashLayout() returned it.
    if (layout_.regions.isEmpty())
        layout_.regions = {kFallbackRegion};
}

bool DfuSe::write(const FirmwareImage& image, bool verify, bool leave)
{
    FirmwareImage payload = image;
    // An element without data in the middle of a page would still get that page erased, because
    // the page starts below the element's end.
    payload.elements.removeIf([](const FirmwareImage::Element& element) { return element.data.isEmpty(); });

    QList<quint32> pages;
    if (!collectPages(payload, &pages))
        return false;
    qint64 blocks = 0;
    for (const FirmwareImage::Element& element : std::as_const(payload.elements))
        blocks += blockCount(element);
    // A page and a block weigh the same: 3 pages and 10 blocks make 13 steps, or 23 with
    // verification, which passes each block again.
    StepCounter steps(progress_, pages.size() + (verify ? 2 : 1) * blocks);

    // Stops at the first element that fails, so error_ keeps the text of that failure.
    const auto forEachElement = [&](auto operation) {
        return std::ranges::all_of(std::as_const(payload.elements),
                                   [&](const auto& element) { return (this->*operation)(element, steps); });
    };
    // All pages are erased before anything is programmed: two elements may share a page, and a
    // later erase would wipe the first one's data.
    if (!toIdle() || !erase(pages, steps) || !forEachElement(&DfuSe::program))
        return false;
    // Reading back starts only after the last element is programmed, so it compares the final
    // contents of the flash.
    if ((verify && !forEachElement(&DfuSe::readBack)) || !toIdle())
        return false;
    // The parameter hides the method of the same name, hence `this->`. The start address is the
    // flash base, not the image's first address.
    if (leave)
        this->leave(layout_.base);
    return true;
}

bool DfuSe::collectPages(const FirmwareImage& image, QList<quint32>* pages)
{
    QSet<quint64> seen;
    for (const FirmwareImage::Element& element : image.elements) {
        // With 2048-byte pages from 0x08000000, 100 bytes at 0x080007F0 touch two pages,
        // 0x08000000 and 0x08000800. The counter has 64 bits, like end(), so it does not wrap at
        // the top of the address space.
        for (quint64 page = layout_.pageStart(element.address); page < element.end(); page += layout_.pageSize(page)) {
            // A size of 0 means that no page lies here. It has to be caught before the loop adds
            // it, or `page` would never move on.
            if (layout_.pageSize(page) == 0)
                return fail(QString("the image does not fit the flash (%1)").arg(formatAddress(page)));
            // Elements may share a page, which then needs only one erase and one progress step.
            if (!seen.contains(page)) {
                seen.insert(page);
                pages->append(quint32(page));
            }
        }
    }
    return true;
}

bool DfuSe::erase(const QList<quint32>& pages, StepCounter& steps)
{
    for (const quint32 page : pages) {
        // The address follows the command byte, lowest byte first: page 0x08000800 goes out as 41
        // 00 08 00 08.
        if (!command(kErasePageCommand + littleEndian32(page)))
            return false;
        steps.advance("Erasing");
    }
    return true;
}

bool DfuSe::program(const FirmwareImage::Element& element, StepCounter& steps)
{
    if (!setAddress(element.address))
        return false;
    for (qint64 i = 0; i < blockCount(element); ++i) {
        // The address is set once per element and the block number does the rest. An element from
        // a file of at most 64 MiB has up to 32768 blocks, so the number fits 16 bits.
        if (!download(quint16(kFirstDataBlock + i), element.data.mid(i * kBlockBytes, kBlockBytes)))
            return false;
        steps.advance("Writing");
    }
    return true;
}

bool DfuSe::readBack(const FirmwareImage::Element& element, StepCounter& steps)
{
    const qint64 blocks = blockCount(element);
    QByteArray actual;
    // Turns the percentage of this element into blocks: halfway through 40 blocks it reports 20
    // ahead, and advance() counts all 40 at the end.
    if (!read(element.address, element.data.size(), &actual,
              [&](int percent) { steps.report("Verifying", percent * blocks / 100); }))
        return false;

    // read() has delivered exactly as many bytes as the element has, so this is the offset of the
    // first difference, or the full size if there is none.
    const qsizetype equalBytes = std::ranges::mismatch(element.data, actual).in1 - element.data.begin();
    if (equalBytes < element.data.size())
        return fail("verify failed at " + formatAddress(element.address + equalBytes));
    steps.advance("Verifying", blocks);
    return true;
}

bool DfuSe::readFlash(QByteArray* out)
{
    return upload(layout_.base, layout_.totalSize(), out);
}

bool DfuSe::upload(quint32 address, qint64 length, QByteArray* out)
{
    return read(address, length, out, [this](int percent) { progress_(percent, "Reading"); });
}

bool DfuSe::read(quint32 address, qint64 length, QByteArray* out, const std::function<void(int)>& report)
{
    out->clear();
    // Setting the address is a download and leaves the device in a download state, while DFU
    // accepts an upload only from idle; hence the second toIdle().
    if (!toIdle() || !setAddress(address) || !toIdle())
        return false;

    for (quint16 block = kFirstDataBlock; out->size() < length; ++block) {
        DfuStatus reply;
        if (!getStatus(&reply))
            return false;
        if (reply.status != 0)
            return failWith(reply);

        // 5000 bytes arrive as blocks 2, 3 and 4 with 2048, 2048 and 904 bytes.
        const int wanted = int(std::min(length - out->size(), kBlockBytes));
        QByteArray bytes;
        // A short reply fails as well, since the following block numbers assume that the earlier
        // blocks were full.
        if (!transport_->controlIn(kUpload, block, wanted, bytes) || bytes.size() != wanted)
            return fail("read failed at " + formatAddress(address + out->size()));
        out->append(bytes);
        report(int(out->size() * 100 / length));
    }
    // Ends the upload, so that the next command finds the device idle.
    return toIdle();
}

bool DfuSe::leave(quint32 address)
{
    // Reset first, so that an early failure does not show the result of an earlier call.
    leftDfu_ = false;
    if (!toIdle() || !setAddress(address))
        return false;
    // A download without data is the request to start the firmware. The bootloader acts on it at
    // the next status request, so the polling below is part of the command.
    if (!transport_->controlOut(kDownload, kFirstDataBlock, {}))
        return fail("leave request failed");

    Patience patience = beginWaiting("the bootloader does not leave DFU mode");
    DfuStatus reply;
    Poll outcome{};
    while ((outcome = poll(patience, &reply)) == Poll::Answered) {
        // The device has accepted but still answers, so leftDfu_ stays false and the caller has to
        // watch for the restart itself.
        if (isDone(reply.state) || isManifesting(reply.state))
            return true;
        if (reply.state == DfuState::Error)
            return failWith(reply);
    }
    // Silence proves nothing: the firmware may have started, or the bootloader may hang.
    leftDfu_ = outcome == Poll::Vanished;
    // A lasting stall or an expired deadline fails. After a silent success error_ still holds the
    // text of the missing status, so it means something only when false is returned.
    return leftDfu_ || outcome == Poll::Unanswered;
}

// A single request without retries: a stall counts as a failure here.
bool DfuSe::getStatus(DfuStatus* out)
{
    return requestStatus(out) == Poll::Answered;
}

// Asks for the state, sends the one request that leads towards idle, and asks again. After a
// programmed block, for example, the device reports DownloadIdle, gets an abort and then reports
// Idle. The results of those requests are ignored because the next status shows their effect.
bool DfuSe::toIdle()
{
    Patience patience =
        beginWaiting("the bootloader does not return to idle (unplug and re-plug it if the update does not finish)");
    bool aborted = false;
    DfuStatus reply;
    while (poll(patience, &reply) == Poll::Answered) {
        if (reply.state == DfuState::Idle) {
            // The poll time-out is the device's to choose, up to 4.7 hours.
            const qint64 waitMs = std::min<qint64>(reply.pollTimeoutMs, patience.deadlineMs - clock_.nowMs());
            // A device that was idle from the start is not waited for.
            if (aborted && waitMs > 0)
                clock_.sleepMs(waitMs);
            // A stall that was retried has left its text behind, although the wait succeeded.
            error_.clear();
            return true;
        }
        if (reply.state == DfuState::Error) {
            transport_->controlOut(kClearStatus, 0, {});
        } else if (!isBusy(reply.state)) {
            transport_->controlOut(kAbort, 0, {});
            aborted = true;
        }
    }
    return false;
}

bool DfuSe::download(quint16 block, const QByteArray& data)
{
    if (!transport_->controlOut(kDownload, block, data))
        return fail("download request failed");

    Patience patience = beginWaiting("the bootloader stays busy (unplug and re-plug it if the update does not finish)");
    DfuStatus reply;
    while (poll(patience, &reply) == Poll::Answered) {
        // Checked before the state, so that a refusal is reported with the bootloader's reason and
        // not as an unexpected state.
        if (reply.status != 0)
            return failWith(reply);
        if (isDone(reply.state)) {
            error_.clear();
            return true;
        }
        if (!isBusy(reply.state))
            return fail(QString("unexpected bootloader state %1").arg(int(reply.state)));
    }
    return false;
}

bool DfuSe::command(const QByteArray& bytes)
{
    return download(kCommandBlock, bytes);
}

bool DfuSe::setAddress(quint32 address)
{
    return command(kSetAddressCommand + littleEndian32(address));
}

DfuSe::Poll DfuSe::requestStatus(DfuStatus* out)
{
    QByteArray reply;
    const bool transferred = transport_->controlIn(kGetStatus, 0, kStatusBytes, reply);
    if (transferred && reply.size() >= kStatusBytes) {
        // The low byte is the status and the upper 24 bits are the poll time-out: 00 64 00 00
        // gives status 0 and 100 ms.
        const quint32 word = qFromLittleEndian<quint32>(reply.constData());
        *out = {.status = int(word & 0xFF), .state = DfuState(reply[4]), .pollTimeoutMs = int(word >> 8)};
        return Poll::Answered;
    }

    fail("no status from the bootloader");
    if (transport_->stalled)
        return Poll::Stalled;
    // A reply that is too short counts as unanswered. A transfer that failed with neither a stall
    // nor a time-out is taken to mean that the device is gone.
    return transferred || transport_->timedOut ? Poll::Unanswered : Poll::Vanished;
}

DfuSe::Patience DfuSe::beginWaiting(const char* expiryMessage) const
{
    return {clock_.nowMs() + kTimeLimitMs, expiryMessage};
}

/// Asks for the status, again after a stall. Any outcome but an answer leaves its error text.
DfuSe::Poll DfuSe::poll(Patience& patience, DfuStatus* out)
{
    // The deadline is checked only between requests, so the last one may run past it. Three stalls
    // are retried and the fourth is returned.
    while (clock_.nowMs() <= patience.deadlineMs) {
        const Poll outcome = requestStatus(out);
        if (outcome != Poll::Stalled || patience.stallRetries == 0)
            return outcome;
        --patience.stallRetries;
    }
    fail(patience.expiryMessage);
    return Poll::Expired;
}

bool DfuSe::fail(const QString& message)
{
    // The transport's text, if there is one, follows in parentheses. Returning false lets callers
    // set the text and fail in one statement.
    error_ = transport_->error.isEmpty() ? message : QString("%1 (%2)").arg(message, transport_->error);
    return false;
}

bool DfuSe::failWith(const DfuStatus& reply)
{
    return fail("bootloader: " + dfuStatusText(reply.status));
}
