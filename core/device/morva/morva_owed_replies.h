#pragma once

// What a MorvaVNA still owes the host, and the wait that drops it: the debts that drivers leave on their ports, and the
// fence and proof that show where the owed replies end.

#include "core/device/morva/morva_protocol.h"
#include "core/device/serial_link.h"

#include <QHash>
#include <QMutex>

#include <functional>

namespace morva {

/// What a driver that closed still had to hear from its device.
struct Debt
{
    OwedBytes owed;
    /// The device's, for the proof that a reply which may hold any bytes is over.
    Identity identity;
};

/// The replies that drivers closed while the device still owed them, by port, for the next driver on it.
class OwedOnPorts
{
public:
    /// Never destroyed, so that a driver may still close at exit.
    static OwedOnPorts& instance()
    {
        static auto* const owed = new OwedOnPorts;
        return *owed;
    }

    void leave(const QString& port, const Debt& debt)
    {
        const QMutexLocker lock(&mutex_);
        if (debt.owed.isEmpty())
            debts_.remove(port);
        else
            debts_.insert(port, debt);
    }
    void add(const QString& port, qint64 bytes)
    {
        const QMutexLocker lock(&mutex_);
        if (const auto debt = debts_.find(port); debt != debts_.end())
            debt->owed.add(bytes);
    }
    Debt take(const QString& port)
    {
        const QMutexLocker lock(&mutex_);
        return debts_.take(port);
    }
    bool owes(const QString& port) const
    {
        const QMutexLocker lock(&mutex_);
        return debts_.contains(port);
    }

private:
    mutable QMutex mutex_;
    QHash<QString, Debt> debts_;
};

/// How a wait for owed replies ended.
struct OwedWait
{
    enum class End {
        Clean,        ///< everything owed has come and been dropped
        GaveUp,       ///< what has not come stays owed
        AnotherDevice ///< a device of `other` identity answers, and owes nothing
    };
    End end = End::Clean;
    Identity other;
};

/// Waits for the replies in `owed`, which the device of `identity` sends before it answers any later frame, and drops
/// them. Only the answer where the count says that it belongs ends the wait, or an answer that the device's answer to
/// frames sent after it proves to be the end: bytes lost on the line or a FIFO that dried up leave less to come than
/// is owed, and any reply may stop right after bytes that look like the answer. A device of another identity that
/// answers those frames at once, and again, owes nothing: the one that owed the replies has gone. When the wait gives
/// up, everything not yet seen stays in `owed`, the fence's answer included.
OwedWait waitOutOwedReplies(SerialLink& link, OwedBytes& owed, const Identity& identity,
                            const std::function<bool()>& cancelled);

} // namespace morva
