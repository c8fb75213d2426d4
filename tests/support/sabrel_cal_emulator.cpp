/*
 * Simulates a calibration module from one set of formulas that serve both its listed coefficients
 * and the networks an analyser measures. A switch command passes from receive through answer and
 * switchPort to moveRelay, which records what the module reports and, apart from that, where the
 * contacts really go. Each measured point passes through look, which takes a falling frequency as
 * the start of a sweep and only then updates lag, settling and opened contacts. Points must
 * therefore come in rising order within a sweep. Setters and returned networks take the lock,
 * while the private helpers they call take none.
 */
#include "tests/support/sabrel_cal_emulator.h"

#include "core/base/units.h"
#include "tests/support/calibration_bench.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace {

constexpr auto kRefusal = "ERROR\r\n";

/// A reflection seen through a line with this loss and delay, both ways included.
Complex behind(double magnitude, double picoseconds, double hz)
{
    return networks::line(picoseconds * 1e-12, magnitude)(hz).s21;
}

// Ports count from 1, so the magnitude runs from 0.91 at port 1 to 0.85 at port 4. unterminated()
// uses the same value, which keeps a contact placed before the OPEN exactly as lossy as the OPEN.
double openMagnitude(int port)
{
    return 0.93 - 0.02 * port;
}

double openPicoseconds(int port)
{
    return 180 + 15 * port;
}

/// What a standard reflects; empty for a state that is none.
std::optional<Complex> standardOf(int port, const QByteArray& state, double hz)
{
    if (state == "OPEN")
        return behind(openMagnitude(port), openPicoseconds(port), hz);
    if (state == "SHORT")
        return -behind(0.91 - 0.01 * port, 170 + 20 * port, hz);
    if (state == "LOAD")
        return behind(0.03 + 0.01 * port, 90 * port, hz);
    return std::nullopt;
}

/// The THROUGH as seen from `near`. It is not quite reciprocal, so that a block read the wrong way round shows.
SweepPoint throughOf(int near, int far, double hz)
{
    const auto match = [hz](int port) { return networks::line(port * 70e-12, 0.03 * port)(hz).s21; };
    const auto path = [hz](int from) { return networks::line(500e-12, 0.85 - 0.02 * from)(hz).s21; };
    return {hz, match(near), path(near), path(far), match(far)};
}

QByteArray row(double hz, const QList<Complex>& values)
{
    QByteArrayList fields{QByteArray::number(hz / kHzPerMHz, 'g', 15)};
    for (const Complex value : values)
        fields << QByteArray::number(toDb(std::abs(value)), 'g', 15)
               << QByteArray::number(phaseDegrees(value), 'g', 15);
    return fields.join(' ') + "\r\n";
}

QRegularExpressionMatch matchWhole(const char* pattern, const QByteArray& text)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(QString::fromLatin1(text));
}

/// Copies that share nothing with the emulator's thread: the thread sanitizer cannot see Qt count references.
QByteArrayList unshared(const auto& texts)
{
    QByteArrayList copies;
    for (const QByteArray& text : texts)
        copies.append(QByteArray(text.constData(), text.size()));
    return copies;
}

} // namespace

Network throughTestCables(Network network, double seconds)
{
    return [network = std::move(network), seconds](double hz) {
        // Each cable delays what enters its port by half its round trip and what leaves by the other half.
        const Complex roundTrip = std::polar(1.0, -kTwoPi * hz * seconds);
        SweepPoint point = network(hz);
        // A reflection enters and leaves by one port, a transmission by two; either way two halves
        // add up to one round trip, so all four parameters share a factor. For 1 ns at 250 MHz it
        // turns the phase by -90 degrees.
        for (Complex* value : {&point.s11, &point.s21, &point.s12, &point.s22})
            *value *= roundTrip;
        return point;
    };
}

TraceNoise::TraceNoise()
    : TraceNoise(Model{})
{
}

TraceNoise::TraceNoise(Model model, unsigned seed)
    : model_(model)
    , random_(seed)
{
    // draw() divides by the root of the span and, when smoothing, removes the first of `span`
    // values, so it needs a span of at least 1.
    model_.span = std::max(model_.span, 1);
}

Complex TraceNoise::draw(int param)
{
    const auto white = [this] { return Complex{unit_(random_), unit_(random_)}; };
    const double span = model_.span;
    switch (model_.colour) {
    case Colour::White:
        return white();
    case Colour::Smoothed: {
        // A moving average of `span` white values, scaled back to unit variance.
        QList<Complex>& recent = recent_[param];
        // The first draw of a sweep fills the window and then moves it on by one, so even the
        // first point averages a full window. With a span of 4, neighbouring points share three of
        // their four values.
        while (recent.size() < model_.span)
            recent.append(white());
        recent.removeFirst();
        recent.append(white());
        return std::accumulate(recent.begin(), recent.end(), Complex{}) / std::sqrt(span);
    }
    case Colour::RandomWalk:
        // Each step has a variance of 1/span on each part, so `span` steps add up to unit
        // variance. With a span of 100, one step has a deviation of 0.1.
        walk_[param] += white() / std::sqrt(span);
        return walk_[param];
    }
    return {};
}

void TraceNoise::addTo(SweepPoint& reading)
{
    if (model_.sigma <= 0.0)
        return;
    // An equal frequency counts as a new sweep here, whereas look() asks for a lower one. As
    // lastHz_ starts at infinity, the first reading opens a sweep too.
    if (!(reading.freq > lastHz_)) {
        // A new sweep: the smoothing starts afresh, and the walk from a point of its own.
        for (int param = 0; param < 4; ++param) {
            recent_[param].clear();
            if (model_.colour == Colour::RandomWalk)
                walk_[param] = Complex{unit_(random_), unit_(random_)};
        }
    }
    lastHz_ = reading.freq;
    int param = 0;
    for (Complex* value : {&reading.s11, &reading.s21, &reading.s12, &reading.s22}) {
        const double size = model_.growsWithReading ? std::abs(*value) + 0.1 : 1.0;
        *value += model_.sigma * size * draw(param++);
    }
}

void TraceNoise::addTo(Sweep& sweep)
{
    for (SweepPoint& point : sweep)
        addTo(point);
}

SabrelCalEmulator::SabrelCalEmulator()
    : rowsHz_(linearGrid(0.0, 5e9, 1001))
{
}

Network SabrelCalEmulator::network(int port1, int port2)
{
    // Calling the returned function has side effects: look() advances the sweep state, which
    // networks for other port pairs of this emulator share.
    return [this, port1, port2](double hz) {
        const auto guard = lock();
        return look(port1, port2, hz);
    };
}

Network SabrelCalEmulator::restingNetwork(int port1, int port2)
{
    return [this, port1, port2](double hz) {
        const auto guard = lock();
        return seen(contacts_, port1, port2, hz, true);
    };
}

QByteArrayList SabrelCalEmulator::relays() const
{
    const auto guard = lock();
    return unshared(reported_);
}

QByteArrayList SabrelCalEmulator::commands() const
{
    const auto guard = lock();
    return unshared(commands_);
}

void SabrelCalEmulator::setRows(double startHz, double stopHz, int count)
{
    const auto guard = lock();
    rowsHz_ = linearGrid(startHz, stopHz, count);
}

void SabrelCalEmulator::setEcho(bool echo)
{
    const auto guard = lock();
    echo_ = echo;
}

void SabrelCalEmulator::setRelayLag(int sweeps)
{
    const auto guard = lock();
    lagSweeps_ = sweeps;
}

void SabrelCalEmulator::lagEverySweep()
{
    const auto guard = lock();
    lastSweepSaw_ = contacts_;
}

void SabrelCalEmulator::engageLate(int sweeps)
{
    const auto guard = lock();
    engageLateSweeps_ = sweeps;
}

void SabrelCalEmulator::settleRelays(double ms, std::function<double()> nowMs, Settling how)
{
    const auto guard = lock();
    settlingMs_ = ms;
    settling_ = how;
    nowMs_ = std::move(nowMs);
}

void SabrelCalEmulator::settleInSweeps(const QList<double>& stillOpen)
{
    const auto guard = lock();
    stillOpenInSweeps_ = QList<double>(stillOpen.begin(), stillOpen.end()); // shares nothing with the caller's thread
}

void SabrelCalEmulator::openContact(const QByteArray& state, int sweep, double fromHz, double toHz)
{
    const auto guard = lock();
    openContact_ = {QByteArray(state.constData(), state.size()), sweep, fromHz, toHz};
}

void SabrelCalEmulator::breakBeforeMake()
{
    const auto guard = lock();
    breakBeforeMake_ = true;
}

void SabrelCalEmulator::placeContactsBeforeOpen(double picoseconds)
{
    const auto guard = lock();
    contactBeforeOpenPs_ = picoseconds;
}

void SabrelCalEmulator::jamRelay(int port, const QByteArray& state)
{
    const auto guard = lock();
    jammedAt_.at(port - 1) = state;
}

void SabrelCalEmulator::removeBlock(const QByteArray& name)
{
    const auto guard = lock();
    removedBlocks_.insert(name);
}

void SabrelCalEmulator::script(const QByteArray& command, const QByteArrayList& replies)
{
    const auto guard = lock();
    scripts_[command] = unshared(replies);
}

void SabrelCalEmulator::makeEndless(const QByteArray& name, const QByteArray& line)
{
    const auto guard = lock();
    endlessLines_[name] = line + "\r\n";
}

QByteArray SabrelCalEmulator::receive(const QByteArray& bytes)
{
    input_ += bytes;
    QByteArray output;
    for (qsizetype end = input_.indexOf("\r\n"); end >= 0; end = input_.indexOf("\r\n")) {
        const QByteArray command = input_.left(end);
        input_.remove(0, end + 2);
        commands_.append(command);
        endlessStream_.clear();
        if (echo_)
            output += command + "\r\n";
        // A scripted reply takes the place of answer(), so a scripted switch command moves no
        // relay. A command without a script and one whose script is used up both give an empty
        // list here and get the usual answer.
        output += scripts_.value(command).isEmpty() ? answer(command) : scripts_[command].takeFirst();
    }
    return output;
}

QByteArray SabrelCalEmulator::answer(const QByteArray& command)
{
    if (command == "*IDN?")
        return kIdentity + QByteArray("\r\n");
    if (command == ":TEMP?")
        return "35.25\r\n";
    if (command == ":COEFFicient:LIST?")
        return "FACTORY,USER\r\n";
    if (const auto match = matchWhole(R"(:PORT\? ([1-4]))", command); match.hasMatch())
        return reported_.at(match.captured(1).toInt() - 1) + "\r\n";
    if (const auto match = matchWhole(":PORT ([1-4]) (OPEN|SHORT|LOAD|NONE|THROUGH [1-4])", command); match.hasMatch())
        return switchPort(match.captured(1).toInt(), match.captured(2).toLatin1());
    if (const auto match = matchWhole(R"(:COEFF:GET\? (?:FACTORY|USER) (\w+))", command); match.hasMatch())
        return block(match.captured(1).toLatin1());
    return kRefusal;
}

QByteArray SabrelCalEmulator::switchPort(int port, const QByteArray& state)
{
    const auto partnerIn = [](const QByteArray& text) {
        return text.startsWith("THROUGH") ? text.right(1).toInt() : 0;
    };
    if (partnerIn(state) == port)
        return kRefusal;

    // A THROUGH takes both of its ports, and leaving it frees both.
    if (const int oldPartner = partnerIn(reported_.at(port - 1)))
        moveRelay(oldPartner, "NONE");
    // If ports 1 and 2 are joined and port 1 is sent to THROUGH 3, port 2 has gone to NONE by now,
    // port 3 gets THROUGH 1, and port 1 moves last.
    if (const int partner = partnerIn(state))
        moveRelay(partner, "THROUGH " + QByteArray::number(port));
    moveRelay(port, state);
    return "\r\n";
}

void SabrelCalEmulator::moveRelay(int port, const QByteArray& state)
{
    reported_.at(port - 1) = state;
    QByteArray& contact = contacts_.at(port - 1);
    if (contact == jammedAt_.at(port - 1))
        return;
    // One counter serves all ports, so the last relay to move decides. Moves from or to NONE set
    // it to 0, as the lag is for changes between standards.
    lagLeft_ = contact == "NONE" || state == "NONE" ? 0 : lagSweeps_;
    // Repeating a command leaves the state equal to the contact and so does not restart the
    // settling. This test and the next compare with the old contact and must come before it is
    // overwritten.
    if ((contact == "NONE" || breakBeforeMake_) && state != "NONE" && state != contact)
        engagements_.at(port - 1) = {engageLateSweeps_, nowMs_ ? nowMs_() : 0.0};
    if (state != contact)
        sweepsOnContact_.at(port - 1) = 0;
    contact = state;
    lastHz_ = kInfinity; // Whatever is measured next belongs to a new sweep.
}

QByteArray SabrelCalEmulator::block(const QByteArray& name)
{
    if (const QByteArray line = endlessLines_.value(name); !line.isEmpty()) {
        // Whole lines fill at least 16384 bytes: a 20-byte line is repeated 1 + 819 = 820 times,
        // 16400 bytes in all. produce() hands out this chunk again and again until the next
        // command clears it.
        endlessStream_ = line.repeated(1 + 16'384 / line.size());
        return {};
    }
    const auto match = matchWhole("P([1-4])(?:_(OPEN|SHORT|LOAD)|([1-4])_THROUGH)", name);
    if (!match.hasMatch() || removedBlocks_.contains(name))
        return kRefusal;

    const int port = match.captured(1).toInt();
    const int partner = match.captured(3).toInt();
    QByteArray text = "START\r\n! " + name + "\r\n# MHz S DB R 50\r\n";
    for (const double hz : std::as_const(rowsHz_)) {
        if (partner > 0) {
            const SweepPoint through = throughOf(port, partner, hz);
            text += row(hz, {through.s11, through.s21, through.s12, through.s22});
        } else {
            // The pattern admits just the three names that standardOf() knows, so the optional
            // holds a value. A new name must be added in both places.
            text += row(hz, {*standardOf(port, match.captured(2).toLatin1(), hz)});
        }
    }
    return text + "END\r\n";
}

SweepPoint SabrelCalEmulator::look(int port1, int port2, double hz)
{
    const bool newSweep = hz < std::exchange(lastHz_, hz);
    if (newSweep)
        startSweep();
    // A lag on every sweep outranks the counted one: this sweep sees the contacts stored at the
    // previous start, and the present ones are stored for the next. With a counted lag of 2,
    // visible_ stays untouched for two sweeps and the third takes over the contacts.
    if (newSweep && lastSweepSaw_)
        visible_ = std::exchange(*lastSweepSaw_, contacts_);
    else if (newSweep && lagLeft_ > 0)
        --lagLeft_;
    else if (newSweep)
        visible_ = contacts_;
    return seen(visible_, port1, port2, hz, false);
}

SweepPoint SabrelCalEmulator::seen(const PortStates& states, int port1, int port2, double hz, bool atRest) const
{
    const double closed1 = atRest ? 1.0 : closedAt(port1, hz);
    const double closed2 = atRest ? 1.0 : closedAt(port2, hz);
    const QByteArray& state1 = states.at(port1 - 1);
    const QByteArray& state2 = states.at(port2 - 1);
    // Both contacts must name each other. If one is jammed elsewhere, the other falls through to
    // reflection(), where THROUGH is no standard and the port reads unterminated.
    if (state1 == "THROUGH " + QByteArray::number(port2) && state2 == "THROUGH " + QByteArray::number(port1)) {
        // The path carries only as far as both contacts have closed; each port reflects as far as its own has.
        const SweepPoint through = throughOf(port1, port2, hz);
        if (closed1 == 1.0 && closed2 == 1.0)
            return through;
        // Reflection follows the port's own contact, transmission the product of both: two
        // contacts half closed pass a quarter of the THROUGH.
        const auto blend = [](Complex from, Complex to, double closed) { return from + closed * (to - from); };
        return {hz, blend(unterminated(port1, hz), through.s11, closed1), closed1 * closed2 * through.s21,
                closed1 * closed2 * through.s12, blend(unterminated(port2, hz), through.s22, closed2)};
    }
    return {hz, reflection(port1, state1, closed1, hz), {}, {}, reflection(port2, state2, closed2, hz)};
}

void SabrelCalEmulator::startSweep()
{
    for (std::size_t port = 0; port < engagements_.size(); ++port) {
        ++sweepsOnContact_.at(port);
        Engagement& engagement = engagements_.at(port);
        ++engagement.sweeps;
        // With 2 late sweeps, the first and second read unterminated. The settling is not held up
        // meanwhile, since its time and its sweep count run from the move.
        if (engagement.lateSweepsLeft > 0) {
            --engagement.lateSweepsLeft;
            engagement.closed = 0.0;
        } else {
            engagement.closed = closedOnSettling(engagement.sinceMs, engagement.sweeps);
        }
    }
    contactOpenAt_ = 0;
    // Testing openContact_ in the condition ends the loop after the reset, so the fault strikes
    // one port, the lowest that qualifies, and does so once.
    for (std::size_t port = 0; openContact_ && port < contacts_.size(); ++port) {
        if (contacts_.at(port) == openContact_->state && sweepsOnContact_.at(port) == openContact_->sweep) {
            contactOpenAt_ = int(port) + 1;
            openHz_ = {openContact_->fromHz, openContact_->toHz};
            openContact_.reset();
        }
    }
}

double SabrelCalEmulator::closedOnSettling(double sinceMs, int sweeps) const
{
    // A list takes precedence over the clock. For 0.5 and 0.1, the first sweep gives 0.5, the
    // second 0.9 and later ones 1.
    if (!stillOpenInSweeps_.isEmpty())
        return sweeps <= stillOpenInSweeps_.size() ? 1.0 - stillOpenInSweeps_.at(sweeps - 1) : 1.0;
    if (settlingMs_ <= 0.0)
        return 1.0;
    const double elapsed = std::max(nowMs_() - sinceMs, 0.0) / settlingMs_;
    // Half-way through the time, a steady relay has closed by 0.5 and an exponential one by 1 -
    // 10^-1.5, about 0.97. The latter stands at 0.999 when the time is up and goes on closing.
    return settling_ == Settling::Steadily ? std::min(elapsed, 1.0) : 1.0 - std::pow(1e-3, elapsed);
}

double SabrelCalEmulator::closedAt(int port, double hz) const
{
    // The lower edge belongs to the gap and the upper one does not. With no contact open,
    // contactOpenAt_ is 0, which matches no port.
    if (port == contactOpenAt_ && hz >= openHz_.first && hz < openHz_.second)
        return 0.0;
    return engagements_.at(port - 1).closed;
}

Complex SabrelCalEmulator::unterminated(int port, double hz) const
{
    // For 20 ps, port 1 reflects 0.91 after 175 ps, where its OPEN takes 195 ps.
    return contactBeforeOpenPs_ ? behind(openMagnitude(port), openPicoseconds(port) - *contactBeforeOpenPs_, hz)
                                : behind(0.6, 120, hz); // the idle switch
}

Complex SabrelCalEmulator::reflection(int port, const QByteArray& state, double closed, double hz) const
{
    const Complex open = unterminated(port, hz);
    const std::optional<Complex> standard = standardOf(port, state, hz);
    if (!standard)
        return open;
    // The blend runs straight from one complex value to the other, so a half-closed contact can
    // reflect less than either end when their phases oppose.
    return open + closed * (*standard - open);
}
