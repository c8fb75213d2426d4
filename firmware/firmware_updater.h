#pragma once

#include "firmware/dfu_access.h"

#include <QObject>

class DfuSe;

/// Runs whole DFU operations; meant to live on a thread of its own, since its slots block.
/// Each slot opens the device afresh, frees it again, and ends with exactly one `finished`.
class FirmwareUpdater : public QObject
{
    Q_OBJECT

public:
    explicit FirmwareUpdater(DfuAccess access = {});

public slots:
    /// Programs a firmware file and restarts the device. A file that cannot be read leaves the device untouched.
    void write(const DfuDevice& dev, const QString& file, bool verify);
    /// Saves the whole flash to a file.
    void read(const DfuDevice& dev, const QString& file);
    /// Starts the firmware that is on the device.
    void leave(const DfuDevice& dev);

signals:
    void progress(int percent, const QString& step);
    void log(const QString& line);
    void finished(bool ok, const QString& message);

private:
    std::unique_ptr<DfuTransport> openTransport(const DfuDevice& dev);
    bool withEngine(const DfuDevice& dev, const QString& failurePrefix, const std::function<bool(DfuSe&)>& operation);
    bool waitForDeviceGone(const DfuDevice& dev) const;

    DfuAccess access_;
};
