/*
 * Expands 16-bit screen pixels to 24-bit RGB and tells image files from raw pixels by their
 * signature.
 */
#include "core/device/screenshot.h"

#include <QtEndian>

#include <algorithm>

QByteArray rgb565ToRgb888(const QByteArray& data, int pixels)
{
    if (pixels <= 0)
        return {};

    QByteArray rgb(qsizetype{pixels} * 3, '\0');
    char* out = rgb.data();
    // Whole pixels only: 5 bytes hold 2, and the zero-filled rest stays black.
    const qsizetype present = std::min<qsizetype>(pixels, data.size() / 2);
    for (qsizetype pixel = 0; pixel < present; ++pixel) {
        // The scaling maps full intensity to 255, so F8 00 becomes FF 00 00.
        const int value = qFromBigEndian<quint16>(data.constData() + 2 * pixel);
        *out++ = static_cast<char>((value >> 11) * 255 / 31);
        *out++ = static_cast<char>(((value >> 5) & 0x3F) * 255 / 63);
        *out++ = static_cast<char>((value & 0x1F) * 255 / 31);
    }
    return rgb;
}

ImageFormat sniffImageFormat(const QByteArray& data)
{
    if (data.isEmpty())
        return ImageFormat::NoData;
    if (data.startsWith("BM"))
        return ImageFormat::Bmp;
    // The length is explicit because the signatures contain a zero byte.
    if (data.startsWith(QByteArrayView("II*\0", 4)) || data.startsWith(QByteArrayView("MM\0*", 4)))
        return ImageFormat::Tiff;
    return ImageFormat::Raw;
}
