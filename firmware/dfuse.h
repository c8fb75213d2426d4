#pragma once

#include "firmware/dfu_clock.h"
#include "firmware/firmware_image.h"
#include "firmware/flash_layout.h"

class DfuTransport;

/// bState of USB DFU 1.1.
enum class DfuState : quint8 {
    Idle = 2,
    DownloadSync = 3,
    DownloadBusy = 4,
    DownloadIdle = 5,
    ManifestSync = 6,
    Manifest = 7,
    ManifestWaitReset = 8,
    UploadIdle = 9,
    Error = 10,
};

/// The reply to DFU_GETSTATUS.
struct DfuStatus
{
    int status = 0; ///< bStatus; 0 is OK
    DfuState state = DfuState::Idle;
    int pollTimeoutMs = 0;
};

QString dfuStatusText(int status);

/// Erases, programs, reads and restarts an STM32 system bootloader: USB DFU 1.1 with the DfuSe extensions.
/// Every operation blocks until the bootloader is done or a time limit passes, and leaves `error()` on failure.
class DfuSe
{
public:
    /// `step` is "Erasing", "Writing", "Verifying" or "Reading".
    using Progress = std::function<void(int percent, const QString& step)>;

    /// `transport` must outlive the object. `progress` may be empty.
    DfuSe(DfuTransport* transport, Progress progress, DfuClock clock = DfuClock::system());
    Q_DISABLE_COPY_MOVE(DfuSe)

    /// Erases the pages that `image` touches and programs it. Nothing is sent unless all of it fits the flash.
    /// With `leave` it then starts the firmware; that cannot fail the write, and `leftDfu()` tells how it went.
    bool write(const FirmwareImage& image, bool verify, bool leave);
    bool readFlash(QByteArray* out);
    bool upload(quint32 address, qint64 length, QByteArray* out);
    /// Starts the firmware at `address`.
    bool leave(quint32 address);

    bool getStatus(DfuStatus* out);
    /// Brings the bootloader to dfuIDLE from whatever state it is in.
    bool toIdle();
    /// Sends one block and waits until the bootloader has taken it.
    bool download(quint16 block, const QByteArray& data);
    bool command(const QByteArray& bytes);
    bool setAddress(quint32 address);

    /// As the bootloader describes it; 64 pages of 2 KiB if it does not.
    const FlashLayout& layout() const { return layout_; }
    const QString& error() const { return error_; }
    /// Whether the bootloader dropped off the bus after the last `leave`.
    bool leftDfu() const { return leftDfu_; }

private:
    enum class Poll { Answered, Stalled, Unanswered, Vanished, Expired };
    struct Patience;
    class StepCounter;

    Poll requestStatus(DfuStatus* out);
    Patience beginWaiting(const char* expiryMessage) const;
    Poll poll(Patience& patience, DfuStatus* out);

    bool collectPages(const FirmwareImage& image, QList<quint32>* pages);
    bool erase(const QList<quint32>& pages, StepCounter& steps);
    bool program(const FirmwareImage::Element& element, StepCounter& steps);
    bool readBack(const FirmwareImage::Element& element, StepCounter& steps);
    bool read(quint32 address, qint64 length, QByteArray* out, const std::function<void(int percent)>& report);

    bool fail(const QString& message);
    bool failWith(const DfuStatus& reply);

    DfuTransport* transport_;
    Progress progress_;
    DfuClock clock_;
    FlashLayout layout_;
    QString error_;
    bool leftDfu_ = false;
};
