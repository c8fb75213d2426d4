#pragma once

// The .vnafw file: a 24-byte header (magic, offset and size of the FPGA and of the CPU image, checksum), the two
// images, and padding up to a whole page.

#include <QByteArray>
#include <QString>

inline constexpr int kSabrelFirmwarePageBytes = 256;

/// Whether `image` is an intact firmware file for the device with this hardware id and revision letter. With
/// `protocolMismatch` the id that the device reported is not relied on, and the file's magic goes unchecked.
bool checkSabrelFirmwareFile(const QByteArray& image, int hwId, int hwRevision, QString* error, bool protocolMismatch);
