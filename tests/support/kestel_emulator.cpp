/*
 * Plays an analyser with a text shell: each line that ends in a carriage return is echoed,
 * answered and followed by a prompt. receive() collects the line, execute() frames the reply and
 * lets tests tamper with it, and answer() chooses what to say. A scan fills measured_ from the
 * rig, and later data and frequencies commands print from it without measuring again. The
 * accessors for tests take the lock themselves, while the command handlers run under the one that
 * exchange() holds.
 */
#include "tests/support/kestel_emulator.h"

namespace {

// The bits of a scan's mask. The first three choose what is printed; Uncalibrated adds no column
// but chooses where the values come from.
enum Column { Frequency = 1, Reflection = 2, Transmission = 4, Uncalibrated = 8 };

QString pairText(Complex value)
{
    return QString::asprintf("%.9f %.9f", value.real(), value.imag());
}

} // namespace

KestelEmulator::KestelEmulator(MeasurementRig& rig, KestelModel model)
    : rig_(rig)
    , model_(std::move(model))
{
    // Row by row from the top, two bytes a pixel with the high byte first.
    for (int y = 0; y < model_.screenHeight; ++y) {
        for (int x = 0; x < model_.screenWidth; ++x) {
            const quint16 value = pixel(x, y, model_.screenWidth);
            capture_.append(static_cast<char>(value >> 8)).append(static_cast<char>(value));
        }
    }
}

quint16 KestelEmulator::pixel(int x, int y, int width)
{
    // The top row and the two halves differ, so a picture that is flipped or mirrored does not
    // match.
    if (y == 0)
        return 0x07E0;
    return x < width / 2 ? 0xF800 : 0x001F;
}

KestelEmulator::State KestelEmulator::state() const
{
    const auto guard = lock();
    return state_;
}

QStringList KestelEmulator::commands() const
{
    const auto guard = lock();
    return QStringList(commands_.begin(), commands_.end());
}

void KestelEmulator::tamperWith(const QString& prefix, Tamper tamper)
{
    const auto guard = lock();
    tampers_[prefix] = std::move(tamper);
}

void KestelEmulator::hangAt(const QString& prefix)
{
    const auto guard = lock();
    hangPrefix_ = prefix;
}

void KestelEmulator::setCapture(const QByteArray& bytes)
{
    const auto guard = lock();
    capture_ = bytes;
}

QByteArray KestelEmulator::receive(const QByteArray& bytes)
{
    QByteArray reply;
    // A command may arrive in pieces, so typed_ keeps the beginning between calls. Line feeds and
    // other control characters are dropped.
    for (const char byte : bytes) {
        if (byte == '\r')
            reply += execute(QString::fromLatin1(std::exchange(typed_, {})));
        else if (byte >= ' ')
            typed_ += byte;
    }
    return reply;
}

QByteArray KestelEmulator::execute(const QString& line)
{
    if (!line.isEmpty())
        commands_.append(line);
    // Once hung, it stays hung: the command that did it and all later ones are recorded, but get
    // neither echo nor prompt.
    hung_ = hung_ || (!hangPrefix_.isEmpty() && line.startsWith(hangPrefix_));
    if (hung_)
        return {};

    QByteArray reply = line.toLatin1() + "\r\n";
    // The picture is raw bytes, not lines, so tampers do not apply to it; setCapture() replaces it
    // instead.
    if (line == "capture") {
        reply += capture_;
    } else if (const QStringList words = line.split(' ', Qt::SkipEmptyParts); !words.isEmpty()) {
        QStringList lines = answer(words);
        for (const auto& [prefix, tamper] : tampers_) {
            // The prefix is compared with the whole line, so it may include arguments. Echo and
            // prompt stay out of a tamper's reach.
            if (line.startsWith(prefix))
                tamper(lines);
        }
        for (const QString& text : lines)
            reply += text.toLatin1() + "\r\n";
    }
    return reply + "ch> ";
}

QStringList KestelEmulator::answer(const QStringList& words)
{
    const QString& name = words.first();
    if (name == "info")
        return {"Board: " + model_.board, "Version: " + model_.version};
    if (name == "version")
        return {model_.version};
    if (name == "vbat")
        return {"4123 mV"};
    if (name == "bandwidth")
        return bandwidth(words);
    if (name == "sweep" || name == "scan")
        return scan(words);
    if (name == "frequencies")
        return dump(Frequency);
    // Without an argument the value is an empty string, so a bare "data" prints the reflection.
    if (name == "data")
        return dump(words.value(1) == "1" ? Transmission : Reflection);

    if (name == "pause" || name == "resume")
        state_.paused = name == "pause";
    else if (name == "power" && words.size() == 2)
        state_.power = words[1].toInt();
    else if (name == "time" && words.size() == 3)
        state_.clock[words[1]] = words[2].toInt();
    else
        return {name + '?'};
    return {};
}

QStringList KestelEmulator::bandwidth(const QStringList& words)
{
    // Two arguments give the bandwidth in Hz first; a single one is a divider. With a base of 4000
    // Hz, "bandwidth 3" sets 4000 / (3 + 1) = 1000 Hz and is answered with "bandwidth 3 (1000Hz)".
    if (words.size() == 3)
        state_.ifBandwidthHz = words[1].toInt();
    else if (words.size() == 2)
        state_.ifBandwidthHz = model_.ifBaseHz / (words[1].toInt() + 1);
    if (model_.ifBaseHz == 0 || state_.ifBandwidthHz <= 0)
        return {};
    return {QString("bandwidth %1 (%2Hz)").arg(model_.ifBaseHz / state_.ifBandwidthHz - 1).arg(state_.ifBandwidthHz)};
}

QStringList KestelEmulator::scan(const QStringList& words)
{
    const qint64 start = words.value(1).toLongLong();
    const qint64 stop = words.value(2).toLongLong();
    const int points = words.value(3).toInt();
    // Missing or unreadable numbers count as 0 and so end here too. At least two points are needed
    // for the division by points - 1 below.
    if (start <= 0 || stop < start || points < 2 || points > model_.maxPoints)
        return {"usage: " + words.first() + " {start(Hz)} {stop(Hz)} [points]"};

    const bool masked = words.size() > 4;
    // The first two characters are skipped as a prefix: "0b111" gives 7, which prints the
    // frequency and both pairs.
    const int mask = words.value(4).mid(2).toInt(nullptr, 2);
    measured_.clear();
    for (int i = 0; i < points; ++i) {
        // Whole hertz, rounded down: 4 points from 1000000 to 2000000 give 1333333 as the second,
        // and the last is exactly the stop.
        const qint64 hz = start + (stop - start) * i / (points - 1);
        // Only a mask without the Uncalibrated bit gets the true values. A scan without a mask
        // measures with the errors and prints nothing, leaving the points to be fetched
        // afterwards.
        measured_.append(masked && !(mask & Uncalibrated) ? rig_.truth(double(hz)) : rig_.measure(double(hz)));
    }
    return masked ? dump(mask) : QStringList();
}

QStringList KestelEmulator::dump(int columns) const
{
    QStringList lines;
    for (const SweepPoint& point : measured_) {
        QStringList fields;
        if (columns & Frequency)
            fields.append(QString::number(point.freq, 'f', 0));
        if (columns & Reflection)
            fields.append(pairText(point.s11));
        if (columns & Transmission)
            fields.append(pairText(point.s21));
        lines.append(fields.join(' '));
    }
    return lines;
}
