#include "core/device/morva/morva_owed_replies.h"

#include <QElapsedTimer>

#include <algorithm>

namespace morva {
namespace {

/// Sent after a FIFO reset while replies are still owed: their answer comes after everything that was measured for
/// an earlier sweep.
constexpr int kFenceFrames = 4;

/// A wait for replies that may hold any bytes gives up once the line has carried this much more than is owed: a
/// screen of the largest size at 32 bits a pixel.
constexpr qint64 kMostReplyBytes = qint64(kMaxScreenSide) * kMaxScreenSide * 4;

} // namespace

OwedWait waitOutOwedReplies(SerialLink& link, OwedBytes& owed, const Identity& identity,
                            const std::function<bool()>& cancelled)
{
    const OwedBytes asked = owed.takeAll();
    // The answers to everything sent here, and where they end.
    QByteArray answers(kFenceFrames, kIndicateReply);
    link.write(indicateFrame().repeated(kFenceFrames));
    qint64 end = asked.bytes() + answers.size();
    QByteArray tail;
    qint64 received = 0;
    const auto take = [&](const QByteArray& bytes) {
        received += bytes.size();
        tail = (tail + bytes).right(answers.size());
    };
    // Sends the proof's frames and returns what comes at once.
    const Fence proof = proofFor(identity);
    const auto prove = [&] {
        link.write(proof.frames);
        answers += proof.answer;
        end += proof.answer.size();
        const QByteArray reply = link.readExactly(int(proof.answer.size()), kReadTimeoutMs);
        take(reply);
        return reply;
    };
    // The proof needs the device's identity: a debt left by a driver that never read it can only end at the fence's
    // answer followed by a quiet line.
    const bool provable = identity != Identity{};
    QElapsedTimer quiet;
    quiet.start();
    while (true) {
        const qint64 missing = std::max(end - received, qint64(answers.size()));
        if (cancelled() || quiet.hasExpired(link.options().scaledMs(kLongestPauseMs)) || link.portVanished() ||
            received > end + kMostReplyBytes) {
            // Still on its way, for the next request to wait for.
            if (!asked.lengthKnown())
                owed.addUnknown();
            else if (asked.mayHoldAnyBytes())
                owed.addAnyBytes(missing);
            else
                owed.add(missing);
            return {OwedWait::End::GaveUp, {}};
        }
        const QByteArray bytes = link.readExactly(
            int(std::min<qint64>(asked.lengthKnown() ? missing : kDrainBytes, kDrainBytes)), kFencePollMs);
        take(bytes);
        const bool answered = tail == answers;
        if (answered && received == end && asked.lengthKnown())
            return {};
        if (!asked.mayHoldAnyBytes()) {
            if (answered && (received > end || (bytes.isEmpty() && !provable)))
                return {};
            if (received > asked.bytes() + kDrainBytes) // far more than was asked for: not the device's replies
                return {};
        }
        if (answered && bytes.isEmpty()) {
            // Out of place, or where a reply of unknown length may end: bytes may have been lost or gained, or the
            // reply may have stopped right after bytes that look like the answer, as a record or a register's value
            // may end. The device answers frames sent now at once only in the first case.
            QByteArray reply = prove();
            if (reply == proof.answer)
                return {};
            if (const std::optional<Identity> other = identityInProof(reply); provable && other && *other != identity) {
                // Another device, or a reply still on its way that looks like another device's answer: only a device
                // answers the same frames at once again with the same identity.
                const QByteArray again = prove();
                if (again == reply)
                    return {OwedWait::End::AnotherDevice, *other};
                reply = again;
            }
            if (!reply.isEmpty())
                quiet.restart();
            continue;
        }
        if (!bytes.isEmpty())
            quiet.restart();
    }
}

} // namespace morva
