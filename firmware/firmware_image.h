#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

/// The bytes to program, as blocks at absolute addresses.
struct FirmwareImage
{
    struct Element
    {
        quint32 address = 0;
        QByteArray data;

        /// The address after the last byte.
        quint64 end() const { return quint64(address) + data.size(); }
        bool operator==(const Element&) const = default;
    };

    QList<Element> elements; ///< in file order

    /// The number of bytes in all elements.
    qint64 size() const;
};

/// Appends the data records of an Intel HEX file to `image`. Records that continue each other become one element.
bool parseIntelHex(const QByteArray& file, FirmwareImage* image, QString* error = nullptr);

/// Appends the elements of every target of a DfuSe file to `image`.
bool parseDfuSeFile(const QByteArray& file, FirmwareImage* image, QString* error = nullptr);

/// What the last four bytes of a DFU file must hold: the CRC-32 of all others, without the final complement.
quint32 dfuSuffixCrc(const QByteArray& file);

/// Replaces `image` by the file's contents. The suffix decides: ".hex", ".dfu", or else raw bytes for `rawBase`.
bool loadFirmwareImage(const QString& path, FirmwareImage* image, QString* error, quint32 rawBase);
