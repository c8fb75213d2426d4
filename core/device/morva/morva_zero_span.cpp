#include "core/device/morva/morva_zero_span.h"

namespace morva {

namespace {

constexpr int kConfirmEveryMs = 250;
/// Past the place where the fence's answer belongs, the line is read a byte at a time, so that the answer is seen
/// wherever it ends.
constexpr int kPastTheEndBytes = 1;

} // namespace

ZeroSpanReads::ZeroSpanReads(SerialLink& link, LinkStats& stats, OwedBytes& owed, double hz, Fence fence,
                             std::function<bool()> cancelled)
    : link_(link)
    , stats_(stats)
    , owed_(owed)
    , hz_(hz)
    , fence_(std::move(fence))
    , cancelled_(std::move(cancelled))
{
    sinceConfirmed_.start();
}

bool ZeroSpanReads::read(int count, int timeoutMs, QString* error)
{
    link_.write(frame(Opcode::ReadFifo, Register::DataFifo, count));
    owed_.asked(count);
    const int wanted = count * kRecordBytes - int(partial_.size());
    const QByteArray bytes = link_.readExactly(wanted, timeoutMs, error);
    owed_.arrived(bytes.size());
    take(bytes);
    return bytes.size() == wanted;
}

bool ZeroSpanReads::confirm()
{
    if (unconfirmed_.isEmpty() && partial_.isEmpty() && faults_.isEmpty() && owed_.bytes() == 0)
        return true;

    // Everything still owed comes before the answer, which ends the line's bytes until the next read.
    const qint64 expected = owed_.bytes();
    link_.write(fence_.frames);
    owed_.add(fence_.answer.size());
    const qint64 end = expected + fence_.answer.size();
    const qint64 limit = end + qint64(kDrainBytes) * kMaxDrains;
    QByteArray window;
    QElapsedTimer quiet;
    quiet.start();
    while (window.size() != end || !window.endsWith(fence_.answer)) {
        const bool pastTheEnd = window.size() >= end;
        const QByteArray bytes =
            link_.readExactly(pastTheEnd ? kPastTheEndBytes : int(std::min<qint64>(end - window.size(), kDrainBytes)),
                              pastTheEnd ? kQuietMs : kFencePollMs);
        window += bytes;
        if (!bytes.isEmpty() && window.size() <= limit) {
            quiet.restart();
            continue;
        }
        if (!bytes.isEmpty() || waitGivesUp(quiet)) {
            owed_.arrived(window.size());
            settle(false);
            return false;
        }
        if (window.endsWith(fence_.answer)) {
            // The answer ended the line out of place: short of the end, by whole records when the FIFO ended its
            // reply early and by some bytes when they were lost; past it when bytes were gained.
            const qint64 missing = end - window.size();
            take(window.chopped(fence_.answer.size()));
            owed_.endedShort(missing);
            settle(missing > 0 && missing % kRecordBytes == 0);
            return true;
        }
    }
    take(window.chopped(fence_.answer.size()));
    owed_.arrived(window.size());
    settle(true);
    return true;
}

bool ZeroSpanReads::confirmationDue() const
{
    return !faults_.isEmpty() || dropped_ || sinceConfirmed_.hasExpired(kConfirmEveryMs);
}

void ZeroSpanReads::take(const QByteArray& bytes)
{
    partial_ += bytes;
    qsizetype at = 0;
    for (; at + kRecordBytes <= partial_.size(); at += kRecordBytes) {
        const Record record = decodeRecord(partial_.constData() + at);
        ++stats_.records;
        stats_.badChecksums += record.fault != Record::Fault::None;
        if (record.fault == Record::Fault::Checksum || record.index != 0)
            faults_.append(unconfirmed_.size()); // changed on the way, or read out of place
        else if (record.fault == Record::Fault::None)
            unconfirmed_.append({hz_, record.s11, record.s21, {}, {}});
    }
    partial_.remove(0, at);
}

void ZeroSpanReads::settle(bool aligned)
{
    aligned = aligned && partial_.isEmpty();
    if (aligned && faults_.size() > 1)
        unconfirmed_.remove(faults_.front(), faults_.back() - faults_.front());
    dropped_ = !aligned || faults_.size() > 1;
    if (aligned) {
        confirmed_ += std::exchange(unconfirmed_, {});
        sinceConfirmed_.restart();
    }
    unconfirmed_.clear();
    partial_.clear();
    faults_.clear();
}

bool ZeroSpanReads::waitGivesUp(const QElapsedTimer& quiet)
{
    return cancelled_() || quiet.hasExpired(link_.options().scaledMs(kLongestPauseMs)) || link_.portVanished();
}

} // namespace morva
