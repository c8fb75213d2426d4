#pragma once

#include "firmware/dfu_access.h"
#include "tests/support/testbed/usb_gadget.h"

#include <QStringList>

#include <atomic>
#include <mutex>
#include <optional>

/// An STM32 system bootloader with real flash rules: erasing sets a sector to 0xFF, programming anything else fails,
/// data blocks lie 2048 bytes apart, and a request that does not suit the DFU state stalls and leads to dfuERROR.
/// Reach it through `access()`, or through libusb as a `PluggedUsbDevice`.
class DfuEmulator : public UsbGadget
{
public:
    static constexpr quint32 kFlashBase = 0x08000000;
    /// What the whole flash holds at first.
    static constexpr char kOldFirmwareByte = 0x5A;

    /// How the status request after a leave request ends.
    enum class Leaving {
        Vanishes,
        ManifestsThenVanishes,
        ManifestsAndStays,
        Hangs,
        RepliesShort,
        ReportsError,
    };

    struct Options
    {
        QString product = "STM32  BOOTLOADER";
        QString layoutText = "@Internal Flash  /0x08000000/04*016Kg,01*064Kg,07*128Kg";
        QList<int> sectorsKiB = {16, 16, 16, 16, 64, 128, 128, 128, 128, 128, 128, 128};
        Leaving leaving = Leaving::Vanishes;
        int pollTimeoutMs = 0;
        bool startsInError = false;
        bool staysBusy = false;
        bool interfaceTaken = false;
        int stallsPerDownload = 0;                       ///< status requests that stall after each download
        std::optional<quint32> stuckBitAt = {};          ///< bit 0 of this byte always reads 1
        std::optional<quint32> unerasableSectorAt = {};  ///< erasing it reports errERASE
        std::optional<quint32> shortReadAt = {};         ///< the block that starts here lacks its last byte
        std::optional<quint32> unplugWhenWritingAt = {}; ///< the start of a block
        /// Runs before each request is served, on the requesting thread.
        std::function<void()> beforeRequest = {};
    };

    DfuEmulator();
    explicit DfuEmulator(Options options);

    static DfuDevice device();
    /// A bus with only this device on it, on a clock that moves 1 ms per request and never really sleeps.
    DfuAccess access();

    UsbDescription description() const override;
    UsbReply control(const UsbSetup& setup, const QByteArray& data) override;
    bool claimInterface(int number) override;

    QByteArray flash() const;
    /// What has been carried out: "erase 08000000", "address 08000000", "write 08000800 904", "start 08000000".
    QStringList history() const;
    int requestCount() const { return requestCount_; }
    bool isOpen() const { return openCount_ > 0; }
    qint64 sleptMs() const { return sleptMs_; }
    qint64 nowMs() const { return requestCount_ + sleptMs_; }

private:
    enum class State : char {
        Idle = 2,
        DownloadSync,
        Busy,
        DownloadIdle,
        ManifestSync,
        Manifest,
        UploadIdle = 9,
        Error
    };
    enum class Status : char { Ok = 0, Erase = 4, Program = 6, Address = 8, Firmware = 10, StalledPacket = 15 };
    class Transport;

    UsbReply download(quint16 block, const QByteArray& data);
    UsbReply upload(quint16 block, int length);
    UsbReply getStatus();
    UsbReply leave();
    UsbReply statusReply() const;
    UsbReply returnToIdle();
    UsbReply refuse();
    UsbReply vanish();

    Status runCommand();
    Status erase(quint32 address);
    Status program();
    qint64 blockAddress(quint16 block) const;
    bool holds(qint64 address, qint64 length) const;
    void record(const QString& action, qint64 address, const QString& detail = {});

    const Options options_;
    std::atomic<bool> present_ = true;
    std::atomic<int> openCount_ = 0;
    std::atomic<int> requestCount_ = 0;
    std::atomic<qint64> sleptMs_ = 0;

    mutable std::mutex mutex_;
    QByteArray flash_;
    QStringList history_;
    State state_;
    Status status_ = Status::Ok;
    quint32 addressPointer_ = kFlashBase;
    quint16 pendingBlock_ = 0;
    QByteArray pendingData_;
    int stallsLeft_ = 0;
};
