#pragma once

#include "core/base/sweep_point.h"
#include "core/device/morva/morva_protocol.h"
#include "core/device/serial_link.h"

#include <QElapsedTimer>

namespace morva {

/// The reads of a zero span. The device measures one frequency over and over and every record carries index 0; where
/// it sends the same bytes in every record, a record read a few bytes off its place checks as often as one read in
/// place. So no record tells where a record begins: only the count of bytes since the line was last quiet does, as the
/// device sends whole records. A line that goes quiet inside a record, or that brings more than was asked for, shows
/// that bytes were lost or gained on the way: the measurements read since the line was last quiet are then dropped,
/// and once it is quiet again the next byte begins a record. Measurements count once the line has been found quiet at
/// the end of a record after them. A clean stream is looked at so only now and then, not after every read; a record
/// that fails its check, or carries another index, has it looked at after the read that brought it.
class ZeroSpanReads
{
public:
    ZeroSpanReads(SerialLink& link, LinkStats& stats, OwedBytes& owed, double hz);

    /// Asks for `count` more records and takes what comes of them within `timeoutMs`. Whether all of it came.
    bool read(int count, int timeoutMs, QString* error);
    /// Waits for the line to be quiet, taking what still comes of the records asked for. The measurements so far count
    /// when it is quiet at the end of a record, and are dropped otherwise.
    void confirm();

    /// After dropped measurements every read is confirmed, so that a line that spoils often still yields some.
    bool confirmationDue() const;
    /// The measurements, confirmed or not.
    qsizetype measured() const { return confirmed_.size() + unconfirmed_.size(); }
    const Sweep& confirmed() const { return confirmed_; }

private:
    /// Takes the records that `bytes` complete. False when more came than was asked for.
    bool take(const QByteArray& bytes);
    void drop();

    SerialLink& link_;
    LinkStats& stats_;
    OwedBytes& owed_;
    double hz_;
    Sweep confirmed_;
    Sweep unconfirmed_;
    QByteArray partial_; ///< the bytes of a record that is still incomplete
    bool suspect_ = false;
    bool spoiled_ = false;
    QElapsedTimer sinceConfirmed_;
};

} // namespace morva
