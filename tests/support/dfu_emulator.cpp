/*
 * Plays a DFU bootloader on a flash held in memory. A transport from access() turns its calls into
 * setup packets for control(), which checks them and passes them to the handler of the request. A
 * download is only stored; the status requests after it carry it out, and an empty download makes
 * the next status request leave the bootloader. control(), flash() and history() take the mutex,
 * so a test may look on while another thread sends requests; the private handlers expect it to be
 * held already and must not take it again.
 */
#include "tests/support/dfu_emulator.h"

#include <QtEndian>

#include <numeric>

namespace {

enum Request : quint8 { Download = 1, Upload = 2, GetStatus = 3, ClearStatus = 4, Abort = 6 };

constexpr quint8 kOut = 0x21;
constexpr quint8 kIn = 0xA1;
// Both the longest request that is accepted and the distance between the addresses of neighbouring
// blocks.
constexpr int kTransferSize = 2048;
constexpr char kErased = char(0xFF);

} // namespace

/// Hands requests straight to the emulator and words failures as the libusb transport does.
class DfuEmulator::Transport : public DfuTransport
{
public:
    explicit Transport(DfuEmulator& device)
        : device_(device)
    {
        // Counts the living transports, which is how isOpen() knows whether the host has let go of
        // the device.
        ++device_.openCount_;
    }
    ~Transport() override { --device_.openCount_; }

    bool controlOut(quint8 request, quint16 value, const QByteArray& data) override
    {
        return completed(request, device_.control({kOut, request, value, 0, quint16(data.size())}, data));
    }

    bool controlIn(quint8 request, quint16 value, int length, QByteArray& out) override
    {
        const UsbReply reply = device_.control({kIn, request, value, 0, quint16(length)}, {});
        out = reply.data.left(length);
        return completed(request, reply);
    }

    QString interfaceString() const override { return device_.options_.layoutText; }

private:
    bool completed(quint8 request, const UsbReply& reply)
    {
        // Both flags are set anew by every request, so they describe the latest one only, while
        // the error text stays until the next failure.
        stalled = reply.status == UsbReply::Status::Stall;
        timedOut = reply.status == UsbReply::Status::NotYet;
        if (reply.status == UsbReply::Status::Done)
            return true;
        const char* name = stalled ? "PIPE" : timedOut ? "TIMEOUT" : "NO_DEVICE";
        error = QString("control transfer %1 failed: LIBUSB_ERROR_%2").arg(request).arg(name);
        return false;
    }

    DfuEmulator& device_;
};

DfuEmulator::DfuEmulator()
    : DfuEmulator(Options{})
{
}

// The other members are computed from options_, which works because it is declared before them.
// The default sectors add up to 1024 KiB, so the flash then has 1048576 bytes.
DfuEmulator::DfuEmulator(Options options)
    : options_(std::move(options))
    , flash_(1024 * std::reduce(options_.sectorsKiB.begin(), options_.sectorsKiB.end()), kOldFirmwareByte)
    , state_(options_.startsInError ? State::Error : State::Idle)
    , status_(options_.startsInError ? Status::Firmware : Status::Ok)
{
}

DfuDevice DfuEmulator::device()
{
    return {"usb1-2", "libusb", "STM32 BOOTLOADER"};
}

DfuAccess DfuEmulator::access()
{
    // These functions and the transports they open refer to this emulator, so it must outlive them
    // all.
    return {
        .list = [this] { return present_ ? QList{device()} : QList<DfuDevice>(); },
        .open = [this](const DfuDevice& wanted, QString* error) -> std::unique_ptr<DfuTransport> {
            if (present_ && wanted.location == device().location)
                return std::make_unique<Transport>(*this);
            if (error)
                *error = "the DFU device is no longer connected";
            return nullptr;
        },
        .clock = {.nowMs = [this] { return nowMs(); }, .sleepMs = [this](qint64 ms) { sleptMs_ += ms; }},
    };
}

UsbDescription DfuEmulator::description() const
{
    const auto setting = [](quint8 number, const QString& memory) {
        return UsbInterfaceDescription{
            .alternateSetting = number, .interfaceClass = 0xFE, .subClass = 1, .protocol = 2, .name = memory};
    };
    return {.vendorId = 0x0483,
            .productId = 0xDF11,
            .product = options_.product,
            .interfaces = {setting(0, options_.layoutText), setting(1, "@Option Bytes  /0x1FFFC000/01*016 e")}};
}

bool DfuEmulator::claimInterface(int number)
{
    return number == 0 && !options_.interfaceTaken;
}

QByteArray DfuEmulator::flash() const
{
    const std::scoped_lock lock(mutex_);
    return flash_;
}

QStringList DfuEmulator::history() const
{
    const std::scoped_lock lock(mutex_);
    return history_;
}

UsbReply DfuEmulator::control(const UsbSetup& setup, const QByteArray& data)
{
    // Runs before the mutex is taken, so the callback may call flash() or history(); under the
    // lock that would deadlock, as the mutex is not recursive.
    if (options_.beforeRequest)
        options_.beforeRequest();
    const std::scoped_lock lock(mutex_);
    // Counted even when the device has gone. nowMs() is built on this count, so time moves on for
    // a host that polls without sleeping.
    ++requestCount_;
    if (!present_)
        return vanish();

    // The direction bit must suit the request: a GetStatus sent as 0x21 instead of 0xA1 is
    // refused, as is anything longer than 2048 bytes.
    const bool toHost = setup.request == Upload || setup.request == GetStatus;
    if (setup.requestType != (toHost ? kIn : kOut) || setup.index != 0 || setup.length > kTransferSize)
        return refuse();
    switch (setup.request) {
    case Download:
        return download(setup.value, data);
    case Upload:
        return upload(setup.value, setup.length);
    case GetStatus:
        return getStatus();
    case ClearStatus:
        // The only way out of the error state, where Abort is refused. Sent in any other state, it
        // is itself refused and so leads into the error state.
        return state_ == State::Error ? returnToIdle() : refuse();
    case Abort:
        return state_ == State::Idle || state_ == State::DownloadIdle || state_ == State::UploadIdle ? returnToIdle()
                                                                                                     : refuse();
    default:
        return refuse();
    }
}

UsbReply DfuEmulator::download(quint16 block, const QByteArray& data)
{
    // Block 0 carries a command and blocks from 2 on carry data, so block 1 has no meaning and is
    // refused.
    if ((state_ != State::Idle && state_ != State::DownloadIdle) || block == 1)
        return refuse();
    if (block >= 2 && options_.unplugWhenWritingAt == blockAddress(block))
        return vanish();
    // Nothing is checked or written yet. The host learns of a bad command or address only from the
    // status requests that follow.
    pendingBlock_ = block;
    pendingData_ = data;
    stallsLeft_ = options_.stallsPerDownload;
    state_ = data.isEmpty() ? State::ManifestSync : State::DownloadSync;
    return {};
}

UsbReply DfuEmulator::upload(quint16 block, int length)
{
    const qint64 address = blockAddress(block);
    if ((state_ != State::Idle && state_ != State::UploadIdle) || block < 2 || !holds(address, length))
        return refuse();
    // Further uploads may follow from this state, but a download is refused until Abort has led
    // back to idle.
    state_ = State::UploadIdle;
    return {.data = flash_.mid(address - kFlashBase, options_.shortReadAt == address ? length - 1 : length)};
}

/// As on the chip, it is the status requests that move a download on: the first starts it, the next reports it.
UsbReply DfuEmulator::getStatus()
{
    // These stalls do not go through refuse(), so the state is kept and the download goes on once
    // they are used up.
    if (stallsLeft_ > 0) {
        --stallsLeft_;
        return stall();
    }
    if (state_ == State::ManifestSync)
        return leave();

    // With a good block, the first request answers Busy (4) with the flash still untouched, and
    // the second does the work and answers DownloadIdle (5), or Error (10) if it failed. With
    // staysBusy the work is never done.
    if (state_ == State::DownloadSync) {
        state_ = State::Busy;
    } else if (state_ == State::Busy && !options_.staysBusy) {
        status_ = pendingBlock_ == 0 ? runCommand() : program();
        state_ = status_ == Status::Ok ? State::DownloadIdle : State::Error;
    }
    return statusReply();
}

UsbReply DfuEmulator::leave()
{
    switch (options_.leaving) {
    case Leaving::Vanishes:
        record("start", addressPointer_);
        return vanish();
    case Leaving::ManifestsThenVanishes:
        record("start", addressPointer_);
        // Only later requests find the device gone; this one still gets its status reply.
        present_ = false;
        [[fallthrough]];
    case Leaving::ManifestsAndStays:
        state_ = State::Manifest;
        break;
    case Leaving::Hangs:
        // The state stays ManifestSync, so each further status request hangs as well.
        return {UsbReply::Status::NotYet};
    case Leaving::RepliesShort:
        return {.data = statusReply().data.first(3)};
    case Leaving::ReportsError:
        state_ = State::Error;
        status_ = Status::Firmware;
        break;
    }
    return statusReply();
}

UsbReply DfuEmulator::statusReply() const
{
    // The wait takes three bytes, lowest first: 300 ms is 0x12C and goes out as 2C 01 00.
    const int wait = options_.pollTimeoutMs;
    const char bytes[] = {char(status_), char(wait), char(wait >> 8), char(wait >> 16), char(state_), 0};
    return {.data = QByteArray(bytes, sizeof bytes)};
}

UsbReply DfuEmulator::returnToIdle()
{
    state_ = State::Idle;
    status_ = Status::Ok;
    return {};
}

UsbReply DfuEmulator::refuse()
{
    // Recorded, so that a test can see from the history that the host sent something out of turn.
    record("refuse", addressPointer_);
    state_ = State::Error;
    status_ = Status::StalledPacket;
    return stall();
}

UsbReply DfuEmulator::vanish()
{
    present_ = false;
    return {UsbReply::Status::Gone};
}

DfuEmulator::Status DfuEmulator::runCommand()
{
    // A command is one byte, 0x21 to set the address or 0x41 to erase, and a little-endian
    // address: 41 00 00 02 08 erases the sector at 0x08020000.
    if (pendingData_.size() != 5 || (pendingData_[0] != 0x21 && pendingData_[0] != 0x41))
        return Status::StalledPacket;
    const quint32 address = qFromLittleEndian<quint32>(pendingData_.constData() + 1);
    if (!holds(address, 1))
        return Status::Address;
    if (pendingData_[0] == 0x41)
        return erase(address);
    // Later data blocks count from here. An erase leaves the pointer where it was.
    addressPointer_ = address;
    record("address", address);
    return Status::Ok;
}

DfuEmulator::Status DfuEmulator::erase(quint32 address)
{
    quint32 start = kFlashBase;
    auto sectorKiB = options_.sectorsKiB.begin();
    // Finds the sector that holds the address, which need not be its start: with the default
    // sectors 0x08011000 passes the four of 16 KiB and stops at 0x08010000. runCommand() has
    // checked that the address lies in the flash, so the walk cannot run past the last sector.
    while (address >= start + *sectorKiB * 1024)
        start += *sectorKiB++ * 1024;
    if (options_.unerasableSectorAt == start)
        return Status::Erase;
    std::fill_n(flash_.begin() + (start - kFlashBase), *sectorKiB * 1024, kErased);
    record("erase", start);
    return Status::Ok;
}

DfuEmulator::Status DfuEmulator::program()
{
    const qint64 address = blockAddress(pendingBlock_);
    const qsizetype length = pendingData_.size();
    if (!holds(address, length))
        return Status::Address;
    // Every byte to be written must have been erased first; one that is not 0xFF fails the whole
    // block and leaves the flash as it was.
    if (flash_.mid(address - kFlashBase, length).count(kErased) != length)
        return Status::Program;

    flash_.replace(address - kFlashBase, length, pendingData_);
    // Set after every write, wherever the block lies, and Ok is still reported, so only reading
    // back reveals it.
    if (options_.stuckBitAt)
        flash_[*options_.stuckBitAt - kFlashBase] |= 1;
    record("write", address, QString(" %1").arg(length));
    return Status::Ok;
}

qint64 DfuEmulator::blockAddress(quint16 block) const
{
    // Block 2 lies at the address pointer itself: with the pointer at 0x08000000, block 3 starts
    // at 0x08000800.
    return qint64(addressPointer_) + (block - 2) * kTransferSize;
}

bool DfuEmulator::holds(qint64 address, qint64 length) const
{
    // The sum is made in 64 bits, so an address near the top of the 32-bit range cannot wrap round
    // and seem to fit.
    return address >= kFlashBase && address + length <= kFlashBase + flash_.size();
}

void DfuEmulator::record(const QString& action, qint64 address, const QString& detail)
{
    history_.append(action + QString(" %1").arg(address, 8, 16, QChar('0')) + detail);
}
