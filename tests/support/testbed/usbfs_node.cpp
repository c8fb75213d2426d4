/*
 * Answers usbfs ioctls from a gadget instead of a kernel. serve() passes each one to dispatch(),
 * which holds the mutex throughout, so gadget calls never overlap with each other or with
 * disconnect(). A submitted transfer is queued and tried once; after that it moves on only when
 * its client reaps, which asks the gadget again. Finished transfers stay queued until they are
 * reaped or their client closes the node.
 */
#include "tests/support/testbed/usbfs_node.h"

#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <umockdev.h>

namespace {

using Memory = std::shared_ptr<UMockdevIoctlData>;

constexpr int kSetupBytes = 8;
constexpr quint8 kDirectionIn = 0x80;
constexpr quint8 kGetDescriptor = 6;
constexpr int kStringDescriptor = 3;
constexpr gulong kIdlePauseUs = 500;

/// Fetches what the pointer at `offset` points to. Changes to it travel back when the ioctl completes.
Memory follow(UMockdevIoctlData* data, gsize offset, gsize length)
{
    UMockdevIoctlData* target = umockdev_ioctl_data_resolve(data, offset, length, nullptr);
    return target ? Memory(target, umockdev_ioctl_data_unref) : Memory();
}

// Nothing checks the size here: the memory must have been fetched with at least sizeof(T) bytes.
template <typename T>
T& as(const Memory& memory)
{
    return *reinterpret_cast<T*>(memory->data);
}

template <typename T>
Memory argument(UMockdevIoctlClient* client)
{
    return follow(umockdev_ioctl_client_get_arg(client), 0, sizeof(T));
}

// Gives the pointer itself, not what it points to. That address identifies a request block when
// the client later wants to discard it.
quintptr argumentAddress(UMockdevIoctlClient* client)
{
    return qFromUnaligned<quintptr>(umockdev_ioctl_client_get_arg(client)->data);
}

} // namespace

UsbfsNode::UsbfsNode(UsbGadget& gadget)
    : descriptors_(gadget.description())
    , gadget_(&gadget)
{
}

void UsbfsNode::serve(Client* client)
{
    const int error = dispatch(client);
    // The node always polls as ready, so libusb asks again at once: keep it from taking a whole core.
    if (error == EAGAIN)
        g_usleep(kIdlePauseUs);
    umockdev_ioctl_client_complete(client, error ? -1 : 0, error);
}

void UsbfsNode::forget(Client* client)
{
    const std::lock_guard lock(mutex_);
    transfers_.remove_if([client](const Transfer& transfer) { return transfer.client == client; });
}

void UsbfsNode::disconnect()
{
    const std::lock_guard lock(mutex_);
    // Waiting for the mutex lets a gadget call under way end first. Once this returns, the gadget
    // is no longer used and may be destroyed.
    gadget_ = nullptr;
}

int UsbfsNode::dispatch(Client* client)
{
    const std::lock_guard lock(mutex_);
    const gulong request = umockdev_ioctl_client_get_request(client);
    // Reaping and discarding come before the check for a gadget, because a client must still be
    // able to collect its transfers after the device is unplugged. The capabilities below promise
    // as much.
    if (request == USBDEVFS_REAPURBNDELAY)
        return reap(client);
    if (request == USBDEVFS_DISCARDURB)
        return discard(client);
    if (!gadget_)
        return ENODEV;

    switch (request) {
    case USBDEVFS_SUBMITURB:
        return submit(client);
    case USBDEVFS_GET_CAPABILITIES:
        as<quint32>(argument<quint32>(client)) = USBDEVFS_CAP_NO_PACKET_SIZE_LIM | USBDEVFS_CAP_REAP_AFTER_DISCONNECT;
        return 0;
    case USBDEVFS_CLAIMINTERFACE:
    case USBDEVFS_DISCONNECT_CLAIM: // its record begins with the interface number
        return gadget_->claimInterface(as<int>(argument<int>(client))) ? 0 : EBUSY;
    case USBDEVFS_SETINTERFACE: {
        const auto choice = as<usbdevfs_setinterface>(argument<usbdevfs_setinterface>(client));
        return gadget_->selectAlternateSetting(int(choice.interface), int(choice.altsetting)) ? 0 : EINVAL;
    }
    case USBDEVFS_CLEAR_HALT:
        gadget_->clearHalt(quint8(as<int>(argument<int>(client))));
        return 0;
    case USBDEVFS_RELEASEINTERFACE:
    case USBDEVFS_SETCONFIGURATION:
    case USBDEVFS_RESET:
        return 0;
    case USBDEVFS_GETDRIVER:
    case USBDEVFS_IOCTL: // no kernel driver is bound
        return ENODATA;
    default:
        return ENOTTY;
    }
}

int UsbfsNode::submit(Client* client)
{
    Transfer transfer{client, argumentAddress(client), argument<usbdevfs_urb>(client), {}};
    auto& block = as<usbdevfs_urb>(transfer.block);
    if (block.buffer_length > 0)
        transfer.buffer = follow(transfer.block.get(), offsetof(usbdevfs_urb, buffer), block.buffer_length);
    // advance() adds to this count, so it has to start at zero.
    block.actual_length = 0;
    // The gadget may answer at once; if not, the transfer waits in the list for reap().
    advance(transfers_.emplace_back(std::move(transfer)));
    return 0;
}

int UsbfsNode::reap(Client* client)
{
    // The oldest transfer is tried first, but one that is still waiting does not hold up a later
    // one, such as a write queued behind a read.
    for (auto transfer = transfers_.begin(); transfer != transfers_.end(); ++transfer) {
        if (transfer->client != client)
            continue;
        if (!transfer->finished)
            advance(*transfer);
        if (transfer->finished) {
            // The client gets the address of its own block. This must precede the erase, which
            // lets go of that block.
            umockdev_ioctl_data_set_ptr(argument<void*>(client).get(), 0, transfer->block.get());
            transfers_.erase(transfer);
            return 0;
        }
    }
    // After an unplug, each transfer left over is first handed out as failed; ENODEV follows once
    // the client has none.
    return gadget_ ? EAGAIN : ENODEV;
}

int UsbfsNode::discard(Client* client)
{
    const auto transfer = std::ranges::find_if(transfers_, [client](const Transfer& candidate) {
        // A finished transfer cannot be cancelled any more; it keeps its result and is still to be
        // reaped.
        return candidate.client == client && candidate.address == argumentAddress(client) && !candidate.finished;
    });
    if (transfer == transfers_.end())
        return EINVAL;
    // This is the status that the kernel gives a cancelled transfer. Marked as finished, it is
    // reaped without another call to the gadget.
    as<usbdevfs_urb>(transfer->block).status = -ENOENT;
    transfer->finished = true;
    return 0;
}

void UsbfsNode::advance(Transfer& transfer)
{
    auto& block = as<usbdevfs_urb>(transfer.block);
    char* const buffer = transfer.buffer ? &as<char>(transfer.buffer) : nullptr;
    const bool isControl = block.type == USBDEVFS_URB_TYPE_CONTROL;
    // A control transfer carries its direction in the first byte of the setup packet, any other in
    // its endpoint address.
    const bool isIn = (isControl ? quint8(buffer[0]) : block.endpoint) & kDirectionIn;
    // The setup packet fills the first 8 bytes of the buffer but is not part of actual_length. A
    // control read of 64 bytes has a buffer of 72, so filled is 8 and room is 64.
    const int filled = (isControl ? kSetupBytes : 0) + block.actual_length;
    const int room = block.buffer_length - filled;

    UsbReply reply;
    if (!gadget_)
        reply.status = UsbReply::Status::Gone;
    else if (isControl)
        reply = control(QByteArray(buffer, block.buffer_length));
    else if (isIn)
        reply = gadget_->bulkIn(block.endpoint, room);
    else
        reply = gadget_->bulkOut(block.endpoint, QByteArray(buffer, block.buffer_length));

    if (isIn) {
        const int count = std::min(room, int(reply.data.size()));
        std::copy_n(reply.data.constData(), count, buffer + filled);
        // Data adds up over several tries: after 20 of 64 bytes with NotYet, the next call is
        // offered room for 44.
        block.actual_length += count;
    } else if (reply.status == UsbReply::Status::Done) {
        block.actual_length = room;
    }
    // A read also ends when its buffer is full, even if the gadget says NotYet. With no room from
    // the start, only the gadget's status ends it.
    transfer.finished = reply.status != UsbReply::Status::NotYet || (isIn && room > 0 && reply.data.size() >= room);
    block.status = reply.status == UsbReply::Status::Stall  ? -EPIPE
                   : reply.status == UsbReply::Status::Gone ? -ENODEV
                                                            : 0;
}

UsbReply UsbfsNode::control(const QByteArray& buffer)
{
    const auto word = [&buffer](int offset) { return qFromLittleEndian<quint16>(buffer.constData() + offset); };
    const UsbSetup setup{quint8(buffer[0]), quint8(buffer[1]), word(2), word(4), word(6)};
    // The high byte of the value is the descriptor type and the low byte its index, so 0x0304 asks
    // for string 4. A string that does not exist is answered with a stall.
    if (setup.requestType == kDirectionIn && setup.request == kGetDescriptor && setup.value >> 8 == kStringDescriptor) {
        const QByteArray text = descriptors_.string(setup.value & 0xFF);
        return {text.isEmpty() ? UsbReply::Status::Stall : UsbReply::Status::Done, text};
    }
    // On a read, the bytes after the setup packet are only space for the answer, so the gadget
    // gets no data.
    return gadget_->control(setup, setup.requestType & kDirectionIn ? QByteArray() : buffer.mid(kSetupBytes));
}
