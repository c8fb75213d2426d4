#pragma once

#include <QByteArray>

#include <mutex>

/// A device as its cable sees it: bytes in, bytes out.
///
/// A host may drive it from another thread than the test's. `exchange` and `poll` hold the emulator's lock, so a
/// subclass takes `lock()` in the accessors that it offers to tests, and nowhere else.
class Emulator
{
public:
    Emulator() = default;
    virtual ~Emulator() = default;
    Q_DISABLE_COPY_MOVE(Emulator)

    /// Takes bytes from the computer, cut up in any way, and returns what the device sends in answer.
    QByteArray exchange(const QByteArray& bytes)
    {
        const auto guard = lock();
        received_.append(bytes);
        return mute_ ? QByteArray() : receive(bytes);
    }

    /// What the device sends unasked. A host calls this every few milliseconds while it has nothing left to send.
    QByteArray poll()
    {
        const auto guard = lock();
        return mute_ ? QByteArray() : produce();
    }

    /// Every byte that the computer has sent so far.
    QByteArray received() const
    {
        const auto guard = lock();
        // A shared copy would be safe too, but the thread sanitizer cannot see that.
        return {received_.constData(), received_.size()};
    }

    void clearReceived()
    {
        const auto guard = lock();
        received_.clear();
    }

    /// A mute device stays plugged in but ignores what it is sent, as hung firmware does.
    void setMute(bool mute)
    {
        const auto guard = lock();
        mute_ = mute;
    }

protected:
    [[nodiscard]] std::unique_lock<std::recursive_mutex> lock() const { return std::unique_lock(mutex_); }

private:
    virtual QByteArray receive(const QByteArray& bytes) = 0;
    virtual QByteArray produce() { return {}; }

    mutable std::recursive_mutex mutex_;
    QByteArray received_;
    bool mute_ = false;
};
