#pragma once

#include "tests/support/testbed/usb_descriptors.h"

#include <list>
#include <memory>
#include <mutex>

struct _UMockdevIoctlClient;
struct _UMockdevIoctlData;

/// Plays the kernel behind one /dev/bus/usb node: turns the ioctls of libusb into calls of a gadget.
class UsbfsNode
{
public:
    using Client = _UMockdevIoctlClient;

    explicit UsbfsNode(UsbGadget& gadget);

    const UsbDescriptors& descriptors() const { return descriptors_; }

    /// Answers the client's current ioctl.
    void serve(Client* client);
    /// Drops the transfers of a client that has closed the node.
    void forget(Client* client);
    void disconnect();

private:
    /// A piece of the client's memory.
    using Memory = std::shared_ptr<_UMockdevIoctlData>;

    struct Transfer
    {
        Client* client = nullptr;
        quintptr address = 0; ///< of the request block in the client
        Memory block;
        Memory buffer;
        bool finished = false;
    };

    // These return 0 or an errno value.
    int dispatch(Client* client);
    int submit(Client* client);
    int reap(Client* client);
    int discard(Client* client);

    void advance(Transfer& transfer);
    UsbReply control(const QByteArray& buffer);

    const UsbDescriptors descriptors_;
    std::mutex mutex_;
    UsbGadget* gadget_; ///< null once unplugged
    std::list<Transfer> transfers_;
};
