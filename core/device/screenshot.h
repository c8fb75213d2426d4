#pragma once

#include <QByteArray>
#include <QMetaType>

/// A picture of the device's screen. An empty one has width 0.
struct Screenshot
{
    int width = 0;
    int height = 0;
    QByteArray rgb; ///< Red, green and blue bytes of each pixel; rows top to bottom, without padding.
};
Q_DECLARE_METATYPE(Screenshot)

/// Converts big-endian RGB565 into three bytes a pixel. Pixels that `data` is too short for are black.
QByteArray rgb565ToRgb888(const QByteArray& data, int pixels);

enum class ImageFormat { Raw = 0, Bmp = 1, Tiff = 2, NoData = 3 };

/// Tells an image file from raw pixels by its first bytes.
ImageFormat sniffImageFormat(const QByteArray& data);
