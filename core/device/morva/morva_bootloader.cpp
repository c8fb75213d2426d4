/*
 * Writes a firmware image to a MorvaVNA in its bootloader: it sets the start address once, sends
 * the image in chunks that are each confirmed before the next, and finally restarts the device.
 */
#include "core/device/morva/morva_bootloader.h"

#include "core/base/error_text.h"
#include "core/device/morva/morva_protocol.h"
#include "core/device/serial_link.h"

namespace morva {
namespace {

constexpr quint32 kApplicationAddress = 0x08004000;
constexpr quint8 kRestartKey = 0x5E;
constexpr int kChunkBytes = 252;
constexpr int kChunkTimeoutMs = 3000;

} // namespace

bool writeFirmware(SerialLink& link, const QByteArray& image, const std::function<void(int)>& progress, QString* error)
{
    if (image.isEmpty())
        return fail(error, "The firmware file is empty.");

    // An old byte in the input would be taken for the answer to the first chunk.
    link.discardInput();
    link.write(frame(Opcode::Write4, Register::FlashAddress, kApplicationAddress));
    // The chunks carry no address, so their order matters. An image of 600 bytes goes out as 252,
    // 252 and 96.
    for (qint64 offset = 0; offset < image.size(); offset += kChunkBytes) {
        const QByteArray chunk = image.mid(offset, kChunkBytes);
        // The bootloader answers the INDICATE only once it has taken the chunk before it.
        link.write(frame(Opcode::WriteFifo, Register::FlashFifo, chunk.size()) + chunk + indicateFrame());
        const QByteArray reply = link.readExactly(1, kChunkTimeoutMs);
        if (!reply.startsWith(kIndicateReply)) {
            const QString got = reply.isEmpty() ? "none" : QString::number(quint8(reply[0]), 16);
            return fail(error,
                        QString("The bootloader rejected the chunk at offset %1 (got 0x%2).").arg(offset).arg(got));
        }
        if (progress)
            progress(int((offset + chunk.size()) * 100 / image.size()));
    }
    // Reached only after every chunk was confirmed; a failed update returns earlier and sends no
    // restart. No answer to it is awaited.
    link.write(frame(Opcode::Write1, Register::Restart, kRestartKey));
    return true;
}

} // namespace morva
