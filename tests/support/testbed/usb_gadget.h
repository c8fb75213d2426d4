#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct UsbEndpointDescription
{
    quint8 address = 0; ///< a bulk endpoint; bit 7 is set for IN
    quint16 maxPacketSize = 64;
};

/// One alternate setting of one interface.
struct UsbInterfaceDescription
{
    quint8 number = 0;
    quint8 alternateSetting = 0;
    quint8 interfaceClass = 0xFF;
    quint8 subClass = 0;
    quint8 protocol = 0;
    QString name = {};
    QByteArray extraDescriptors = {}; ///< class-specific descriptors that follow the interface's own
    QList<UsbEndpointDescription> endpoints = {};
};

/// What a device with one configuration tells the host when it is enumerated. An empty string gets no descriptor.
struct UsbDescription
{
    quint16 vendorId = 0;
    quint16 productId = 0;
    QString manufacturer = {};
    QString product = {};
    QString serialNumber = {};
    QList<UsbInterfaceDescription> interfaces = {}; ///< the settings of an interface stand next to each other
};

struct UsbSetup
{
    quint8 requestType = 0;
    quint8 request = 0;
    quint16 value = 0;
    quint16 index = 0;
    quint16 length = 0;
};

struct UsbReply
{
    enum class Status {
        Done,
        NotYet, ///< the device is asked again until the host gives up; `data` of a bulk IN transfer adds up meanwhile
        Stall,
        Gone, ///< the device dropped off the bus during this transfer
    };

    Status status = Status::Done;
    QByteArray data = {}; ///< for IN transfers; cut to the length that the host asked for
};

/// The device side of an emulated USB device. The testbed answers the requests for string descriptors; every other
/// transfer arrives here, one call at a time on the testbed's own thread. No call may block.
class UsbGadget
{
public:
    virtual ~UsbGadget() = default;

    /// Asked each time that the device is plugged in.
    virtual UsbDescription description() const = 0;

    virtual UsbReply control(const UsbSetup& /*setup*/, const QByteArray& /*data*/) { return stall(); }
    virtual UsbReply bulkOut(quint8 /*endpoint*/, const QByteArray& /*data*/) { return stall(); }
    virtual UsbReply bulkIn(quint8 /*endpoint*/, int /*maxBytes*/) { return stall(); }

    /// False stands for an interface that another program holds.
    virtual bool claimInterface(int /*number*/) { return true; }
    virtual bool selectAlternateSetting(int /*number*/, int /*setting*/) { return true; }
    virtual void clearHalt(quint8 /*endpoint*/) {}

protected:
    static UsbReply stall() { return {UsbReply::Status::Stall}; }
};
