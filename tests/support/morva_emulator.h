#pragma once

#include "tests/support/emulator.h"
#include "tests/support/measurement_rig.h"
#include "tests/support/pacer.h"

#include <QElapsedTimer>
#include <QList>

#include <array>
#include <limits>

/// What tells one device of the MorvaVNA family from another.
struct MorvaModel
{
    int variant = 2;
    int protocol = 1;
    int hardwareRevision = 2;
    int firmwareMajor = 2; ///< 255: in the bootloader
    int firmwareMinor = 7;
    std::array<quint32, 3> serial = {0x2A, 0xDEADBEEF, 0x01020304};
    int batteryMv = 3987;

    static MorvaModel bootloader() { return {.firmwareMajor = 255}; }
};

/// Where the device stops inside one reply, and for how long.
struct ReplyPause
{
    qint64 atByte = 0; ///< of the reply, from 0 to its end: a pause after its last byte holds back the replies after it
    int ms = 0;
};

struct MorvaFaults
{
    static constexpr qint64 kNever = std::numeric_limits<qint64>::max();

    /// Changes what enters the FIFO for the point with this index: a corrupt record, several, or none.
    std::function<void(int index, QByteArray& records)> tamper = {};
    /// The FIFO dries up after so many measurements of a sweep.
    qint64 pointLimit = kNever;
    /// Once in a sweep, after so many bytes, the FIFO holds the rest back until it is read again.
    qint64 stallAtByte = kNever;
    /// Once, the byte that lies so far into a sweep's records is lost on the line, sent twice or changed, or
    /// `garbage` goes out just before it.
    qint64 lostByte = kNever;
    qint64 doubledByte = kNever;
    qint64 flippedByte = kNever;
    qint64 garbageAtByte = kNever;
    QByteArray garbage = {};
    /// Once, the device stops inside a reply for `pauseMs` once it has sent so many bytes of a sweep's records. It
    /// serves the frames after that reply only once the reply is out.
    qint64 pauseAtByte = kNever;
    int pauseMs = 0;
    /// From so many flashed bytes on, INDICATE is answered with `wrongReply`, which may be empty. 0: always.
    qint64 wrongReplyFromByte = kNever;
    QByteArray wrongReply = {};
    /// Sent in place of the screen's header and pixels.
    QByteArray screen = {};
    /// Once, the device stops inside its reply to the first frame that begins with these bytes, at each of
    /// `replyPauses`, and serves the frames after that reply only once the reply is out. For example 0x12 0xD4: the
    /// second word of the serial number; 0x20 0xEE: the screen.
    QByteArray pausedReplyTo = {};
    QList<ReplyPause> replyPauses = {};
    /// So many of those frames are answered at once before the one whose reply pauses.
    int pausedReplySkips = 0;
};

/// A MorvaVNA with its registers, its FIFO and its serial bootloader. It sweeps its grid over and over and delivers
/// the rig's raw reading, or the true network while its own calibration is switched on. Like the real device it
/// serves its frames in order: a FIFO read that is still being served holds back every frame sent after it, unless
/// the FIFO has dried up or stalls (see `MorvaFaults`).
class MorvaEmulator : public Emulator
{
public:
    /// The screen is red but for a blue first pixel.
    static constexpr int kScreenWidth = 320;
    static constexpr int kScreenHeight = 240;

    explicit MorvaEmulator(MeasurementRig& rig, const MorvaModel& model = {});

    void setFaults(MorvaFaults faults);
    void setPacing(double msPerPoint);
    /// Sends everything in pieces of so many bytes, one piece a millisecond, as a serial line or a USB link does
    /// (115200 baud carries about 12 bytes a millisecond, a full-speed USB link 64). 0 sends each reply whole.
    void setLinePacing(int bytesPerMs);
    /// Adds `perSweep` times the number of FIFO resets so far to every S11 and S21 that it measures, so that a point
    /// shows which sweep it was measured for.
    void setSweepMark(Complex perSweep);
    /// The FIFO resets so far: the number of sweeps that the device has begun.
    int sweepsBegun() const;

    quint64 registerValue(int address, int bytes = 1) const;
    /// What the bootloader has written, from the start of the application's flash on.
    QByteArray flash() const;
    int flashedChunks() const;
    /// Whether the bootloader was told to restart. The device then runs its application.
    bool restarted() const;
    /// Whether the lost, doubled or changed byte or the garbage is still to come.
    bool bytesFaultPending() const;
    /// Whether a pause inside a reply is still to come or going on.
    bool pausePending() const;

    /// A FIFO record with a valid check byte. The waves are rounded to integers.
    static QByteArray record(int index, Complex reference, Complex reflected, Complex transmitted);

private:
    QByteArray receive(const QByteArray& bytes) override;
    QByteArray produce() override;
    /// Executes the frames received so far, in order, as long as no FIFO read is being served and no reply is held
    /// back by a pause.
    QByteArray serve();
    bool serving() const;
    /// Sends `reply` to `frame`, or holds back the part of it after a pause inside it.
    QByteArray replyTo(const QByteArray& frame, const QByteArray& reply);
    /// What leaves now of a reply held back by a pause.
    QByteArray releaseHeld();
    /// Whether the reply that pauses has gone out, to its last pause.
    bool replyOut() const;
    QByteArray fifoBytes();
    /// How many more of the sweep's bytes may leave now, as far as the pause goes.
    qint64 pauseAllows();
    /// What leaves now of the bytes queued on the line.
    QByteArray send(const QByteArray& bytes);
    void spoilOnce(QByteArray& bytes, qint64 first);
    QByteArray execute(const QByteArray& frame);
    QByteArray writeRegister(int address, const QByteArray& value);
    void writeFlash(const QByteArray& chunk);
    void measurePoint();
    QByteArray screen() const;
    bool inBootloader() const;

    MeasurementRig& rig_;
    MorvaFaults faults_;
    Pacer pacer_;
    int linePiece_ = 0;
    QByteArray line_;
    QElapsedTimer lineClock_; ///< since the line began to carry what it holds
    qint64 lineSent_ = 0;
    QByteArray registers_ = QByteArray(256 + 8, '\0');
    QByteArray input_;

    QByteArray fifo_;
    qint64 measured_ = 0;
    qint64 bytesAsked_ = 0;
    qint64 bytesSent_ = 0;
    bool stallOver_ = false;
    QElapsedTimer pauseClock_; ///< since the pause began; invalid before
    QByteArray held_;          ///< the rest of a reply that pauses, still to go out
    qint64 heldSent_ = 0;      ///< of that reply
    QList<ReplyPause> heldPauses_;
    QElapsedTimer heldClock_; ///< since the next of `heldPauses_` began; invalid before
    Complex sweepMark_;
    int sweepsBegun_ = 0;

    QByteArray flash_;
    qint64 flashOffset_ = -1;
    int flashedChunks_ = 0;
    bool restarted_ = false;
};
