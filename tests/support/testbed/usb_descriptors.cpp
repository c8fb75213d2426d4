/*
 * Turns a UsbDescription into the bytes that a host reads while enumerating. The constructor
 * builds the device descriptor and then the configuration, and both register their texts through
 * addString(), so the order of those calls decides the index of each string. string() later
 * answers with the same indexes.
 */
#include "tests/support/testbed/usb_descriptors.h"

namespace {

enum class Kind { Device = 1, Configuration = 2, String = 3, Interface = 4, Endpoint = 5 };

constexpr int kUsEnglish = 0x0409;
constexpr int kConfigurationHeaderBytes = 9;
constexpr int kBulk = 2;

// Each value keeps only its low byte, which lets word() pass 0x1234 whole and get 34 12, low byte
// first.
QByteArray octets(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (const int value : values)
        bytes.append(char(value));
    return bytes;
}

QByteArray word(int value)
{
    return octets({value, value >> 8});
}

// The length byte counts itself and the kind, hence the 2. It is one byte, so a body may hold at
// most 253.
QByteArray descriptor(Kind kind, const QByteArray& body)
{
    return octets({int(body.size()) + 2, int(kind)}) + body;
}

} // namespace

UsbDescriptors::UsbDescriptors(const UsbDescription& description)
{
    const QByteArray names = octets(
        {addString(description.manufacturer), addString(description.product), addString(description.serialNumber)});
    bytes_ = descriptor(Kind::Device, word(0x0200) + octets({0, 0, 0, 64}) + word(description.vendorId) +
                                          word(description.productId) + word(0x0100) + names + octets({1}));
    bytes_ += configuration(description.interfaces);
}

QByteArray UsbDescriptors::string(int index) const
{
    if (index == 0)
        return descriptor(Kind::String, word(kUsEnglish));
    if (index > strings_.size())
        return {};
    QByteArray text;
    // 126 characters of two bytes plus the header make 254, the most that fits the length byte.
    for (const QChar character : strings_[index - 1].left(126))
        text += word(character.unicode());
    return descriptor(Kind::String, text);
}

quint8 UsbDescriptors::addString(const QString& text)
{
    // Index 0 tells the host that there is no string.
    if (text.isEmpty())
        return 0;
    strings_.append(text);
    return quint8(strings_.size());
}

QByteArray UsbDescriptors::configuration(const QList<UsbInterfaceDescription>& interfaces)
{
    QByteArray body;
    int count = 0;
    for (const UsbInterfaceDescription& setting : interfaces) {
        // Alternate settings share one interface, so only setting 0 is counted.
        count += setting.alternateSetting == 0;
        body += descriptor(Kind::Interface, octets({setting.number, setting.alternateSetting,
                                                    int(setting.endpoints.size()), setting.interfaceClass,
                                                    setting.subClass, setting.protocol, addString(setting.name)}));
        body += setting.extraDescriptors;
        for (const UsbEndpointDescription& endpoint : setting.endpoints)
            body += descriptor(Kind::Endpoint, octets({endpoint.address, kBulk}) + word(endpoint.maxPacketSize) + '\0');
    }
    // The total covers this header too: one interface with two endpoints gives 9 + 9 + 2 * 7 = 32.
    const QByteArray header = word(kConfigurationHeaderBytes + int(body.size())) + octets({count, 1, 0, 0x80, 50});
    return descriptor(Kind::Configuration, header) + body;
}
