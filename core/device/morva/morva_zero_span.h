#pragma once

#include "core/base/sweep_point.h"
#include "core/device/morva/morva_protocol.h"
#include "core/device/serial_link.h"

#include <QElapsedTimer>

#include <functional>

namespace morva {

/// The reads of a zero span. The device measures one frequency over and over and every record carries index 0; where
/// it sends the same bytes in every record, a record read a few bytes off its place checks as often as one read in
/// place. So no record tells where a record begins: only the count of bytes does, as the device sends whole records,
/// and a quiet line proves nothing, since the device may pause anywhere in a reply. The measurements count once a
/// fence's answer has arrived right where the count of bytes asked for says that the replies end, or a whole number
/// of records before (a FIFO that dried up or stalls ends its reply early). Found elsewhere, it shows that bytes were
/// lost or gained on the way: the measurements since the last fence are dropped, and the next byte after the answer
/// begins a record. A byte lost and one gained leave the count whole but the records between them out of place; the
/// records where that happened fail their check, or carry another index, so the measurements between the first and
/// the last such record are dropped too.
class ZeroSpanReads
{
public:
    ZeroSpanReads(SerialLink& link, LinkStats& stats, OwedBytes& owed, double hz, Fence fence,
                  std::function<bool()> cancelled);

    /// Asks for `count` more records and takes what comes of them within `timeoutMs`. Whether all of it came.
    bool read(int count, int timeoutMs, QString* error);
    /// Sends the fence and waits for its answer, taking what still comes of the records asked for. The measurements
    /// so far count when the answer comes in place, and are dropped otherwise. False when the wait gave up, on a
    /// line quiet for longer than a device pauses, a port that is gone or a cancelled sweep: what is still on its
    /// way then stays owed.
    bool confirm();

    /// After dropped measurements every read is confirmed, so that a line that spoils often still yields some.
    bool confirmationDue() const;
    /// The measurements, confirmed or not.
    qsizetype measured() const { return confirmed_.size() + unconfirmed_.size(); }
    const Sweep& confirmed() const { return confirmed_; }

private:
    /// Takes the records that `bytes` complete.
    void take(const QByteArray& bytes);
    /// Ends the measurements since the last fence: they count when `aligned` and nothing spoiled them.
    void settle(bool aligned);
    bool waitGivesUp(const QElapsedTimer& quiet);

    SerialLink& link_;
    LinkStats& stats_;
    OwedBytes& owed_;
    double hz_;
    Fence fence_;
    std::function<bool()> cancelled_;
    Sweep confirmed_;
    Sweep unconfirmed_;
    QByteArray partial_; ///< the bytes of a record that is still incomplete
    /// Since the last fence, for each record that failed its check or carried another index: the measurements
    /// before it.
    QList<qsizetype> faults_;
    bool dropped_ = false;
    QElapsedTimer sinceConfirmed_;
};

} // namespace morva
