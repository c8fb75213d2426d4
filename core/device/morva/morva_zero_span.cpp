#include "core/device/morva/morva_zero_span.h"

namespace morva {

namespace {

constexpr int kConfirmEveryMs = 250;

} // namespace

ZeroSpanReads::ZeroSpanReads(SerialLink& link, LinkStats& stats, OwedBytes& owed, double hz)
    : link_(link)
    , stats_(stats)
    , owed_(owed)
    , hz_(hz)
{
    sinceConfirmed_.start();
}

bool ZeroSpanReads::read(int count, int timeoutMs, QString* error)
{
    link_.write(frame(Opcode::ReadFifo, Register::DataFifo, count));
    owed_.asked(count);
    const int wanted = count * kRecordBytes - int(partial_.size());
    const QByteArray bytes = link_.readExactly(wanted, timeoutMs, error);
    take(bytes);
    return bytes.size() == wanted;
}

void ZeroSpanReads::confirm()
{
    if (unconfirmed_.isEmpty() && partial_.isEmpty() && !suspect_)
        return;
    for (int probes = 0; probes < kMaxDrains; ++probes) {
        const QByteArray bytes = link_.readExactly(kDrainBytes, kQuietMs);
        if (bytes.isEmpty() && partial_.isEmpty()) {
            confirmed_ += std::exchange(unconfirmed_, {});
            suspect_ = spoiled_ = false;
            sinceConfirmed_.restart();
            return;
        }
        if (bytes.isEmpty() || !take(bytes))
            break;
    }
    drop();
}

bool ZeroSpanReads::confirmationDue() const
{
    return suspect_ || spoiled_ || sinceConfirmed_.hasExpired(kConfirmEveryMs);
}

bool ZeroSpanReads::take(const QByteArray& bytes)
{
    const bool asked = bytes.size() <= owed_.bytes();
    owed_.arrived(bytes.size());
    if (!asked) {
        drop();
        return false;
    }
    partial_ += bytes;
    qsizetype at = 0;
    for (; at + kRecordBytes <= partial_.size(); at += kRecordBytes) {
        const Record record = decodeRecord(partial_.constData() + at);
        ++stats_.records;
        stats_.badChecksums += record.fault != Record::Fault::None;
        if (record.fault == Record::Fault::Checksum || record.index != 0)
            suspect_ = true; // changed on the way, or read out of place
        else if (record.fault == Record::Fault::None)
            unconfirmed_.append({hz_, record.s11, record.s21, {}, {}});
    }
    partial_.remove(0, at);
    return true;
}

void ZeroSpanReads::drop()
{
    unconfirmed_.clear();
    partial_.clear();
    suspect_ = false;
    spoiled_ = true;
    for (int drains = 0; drains < kMaxDrains; ++drains) {
        const QByteArray bytes = link_.readExactly(kDrainBytes, kQuietMs);
        owed_.arrived(bytes.size());
        if (bytes.isEmpty())
            break;
    }
}

} // namespace morva
