#pragma once

#include "tests/support/emulator.h"
#include "tests/support/measurement_rig.h"

#include <QByteArrayList>
#include <QHash>
#include <QSet>

#include <array>
#include <functional>
#include <optional>
#include <random>
#include <utility>

/// What an analyser sees of `network` through a matched test cable on each of its ports whose round trip takes
/// `seconds`.
Network throughTestCables(Network network, double seconds);

/// The noise that an analyser adds to the readings of a module, point by point in the order in which it sweeps them:
/// white or correlated from one point to the next, and of one size or growing with the reading, as trace noise does.
/// A sweep begins where the frequency falls or repeats. Each parameter has a sequence of its own, repeatable by seed.
class TraceNoise
{
public:
    enum class Colour {
        White,
        Smoothed,   ///< white noise averaged over `span` points, as a filter wider than a step leaves it
        RandomWalk, ///< each point moves on from the one before, by as much over `span` points as `sigma`
    };

    struct Model
    {
        double sigma = 0.0; ///< on each real and imaginary part, at every point
        Colour colour = Colour::White;
        int span = 1;
        bool growsWithReading = false; ///< then `sigma` × (|reading| + 0.1)
    };

    /// No noise.
    TraceNoise();
    explicit TraceNoise(Model model, unsigned seed = 1);

    const Model& model() const { return model_; }
    /// The largest noise that a reading of a module, whose parameters are all below 1, carries on each part.
    double largestSigma() const { return model_.growsWithReading ? 1.1 * model_.sigma : model_.sigma; }
    void addTo(SweepPoint& reading);
    void addTo(Sweep& sweep);

private:
    Complex draw(int param);

    Model model_;
    std::mt19937 random_;
    std::normal_distribution<double> unit_{0.0, 1.0};
    double lastHz_ = qInf();
    std::array<QList<Complex>, 4> recent_; ///< the white values that a smoothed point averages, newest last
    std::array<Complex, 4> walk_;
};

/// A SabrelCAL module: four ports whose standards all differ and are far from ideal, a lossy, asymmetric THROUGH of
/// 500 ps between any two, and the sets "FACTORY" and "USER", which describe them in MHz and dB. Put it on a `PtyHost`,
/// and give `network()` to the rig of an emulated analyser.
class SabrelCalEmulator : public Emulator
{
public:
    static constexpr auto kIdentity = "SabrelCAL,0042,1.3";

    SabrelCalEmulator();

    /// How a settling relay closes on its standard.
    enum class Settling {
        Steadily,      ///< at an even pace
        Exponentially, ///< as a contact's bounce dies away, to within 0.1 % at the end of its time
    };

    /// What an analyser sees whose ports are wired to these ports of the module. The emulator must outlive its use.
    Network network(int port1 = 1, int port2 = 2);
    /// What the ports would read with every relay at rest where it is now headed, whatever the faults below.
    Network restingNetwork(int port1 = 1, int port2 = 2);

    /// The states of the four ports, such as "OPEN" or "THROUGH 2".
    QByteArrayList relays() const;
    /// The commands received so far.
    QByteArrayList commands() const;

    /// The rows of every block; at first 1001 from 0 to 5 GHz. A sweep on them suffers no interpolation error.
    void setRows(double startHz, double stopHz, int count);
    void setEcho(bool echo);

    /// After a change from one standard to another, this many sweeps still see the old one.
    void setRelayLag(int sweeps);
    /// From the first switch on, every sweep sees the relays as they stood during the sweep before it.
    void lagEverySweep();
    /// A relay that leaves NONE closes on its standard only after this many sweeps; until then its port is
    /// unterminated.
    void engageLate(int sweeps);
    /// A relay that leaves NONE takes `ms` by the clock `nowMs` to close on its standard. While it settles, its port
    /// reads a blend that moves from the unterminated port to the standard.
    void settleRelays(double ms, std::function<double()> nowMs, Settling how = Settling::Steadily);
    /// A relay that leaves NONE is still this far from its standard, from 1 (unterminated) to 0, during each of the
    /// first sweeps after it moved, and at rest from then on.
    void settleInSweeps(const QList<double>& stillOpen);
    /// Every relay breaks before it makes: a switch from one standard to another leaves the port unterminated first,
    /// as leaving NONE does, so that `engageLate` and `settleRelays` act on every switch, THROUGH included.
    void breakBeforeMake();
    /// An unterminated port reads as the idle switch. This makes it an open at the relay's contact instead,
    /// `picoseconds` nearer than the port's OPEN and as lossy.
    void placeContactsBeforeOpen(double picoseconds);
    /// Once, the contact of a relay that has moved to `state` opens during its `sweep`-th sweep there (from 1), while
    /// the analyser measures from `fromHz` to `toHz`: the port reads unterminated over that part of the sweep.
    void openContact(const QByteArray& state, int sweep, double fromHz, double toHz);
    /// The port's relay no longer moves once it has reached `state`, although the module goes on reporting that it
    /// does.
    void jamRelay(int port, const QByteArray& state);
    /// The sets no longer hold this block, such as "P12_THROUGH".
    void removeBlock(const QByteArray& name);
    /// Answers `command` with each of `replies` in turn, and from then on as usual. A reply is sent as it stands, line
    /// ends included; an empty one is silence.
    void script(const QByteArray& command, const QByteArrayList& replies);
    /// Answers the request for this block by repeating `line` for ever.
    void makeEndless(const QByteArray& name, const QByteArray& line);

private:
    using PortStates = std::array<QByteArray, 4>;

    QByteArray receive(const QByteArray& bytes) override;
    QByteArray produce() override { return endlessStream_; }

    QByteArray answer(const QByteArray& command);
    QByteArray switchPort(int port, const QByteArray& state);
    void moveRelay(int port, const QByteArray& state);
    QByteArray block(const QByteArray& name);
    SweepPoint look(int port1, int port2, double hz);
    SweepPoint seen(const PortStates& states, int port1, int port2, double hz, bool atRest) const;
    void startSweep();
    double closedOnSettling(double sinceMs, int sweeps) const;
    double closedAt(int port, double hz) const;
    Complex unterminated(int port, double hz) const;
    Complex reflection(int port, const QByteArray& state, double closed, double hz) const;

    /// How far a relay that left NONE has closed on its standard.
    struct Engagement
    {
        int lateSweepsLeft = 0;
        double sinceMs = 0.0;
        int sweeps = 0;      ///< begun since the relay moved
        double closed = 1.0; ///< during the current sweep, from 0 (unterminated) to 1
    };

    struct OpenContact
    {
        QByteArray state;
        int sweep = 0;
        double fromHz = 0.0;
        double toHz = 0.0;
    };

    QByteArray input_;
    QByteArrayList commands_;
    bool echo_ = false;
    QList<double> rowsHz_;

    PortStates reported_{"NONE", "NONE", "NONE", "NONE"};
    PortStates contacts_ = reported_; ///< where the relays are, or will be once they have settled
    PortStates visible_ = reported_;  ///< what the current sweep sees
    PortStates jammedAt_;
    std::optional<PortStates> lastSweepSaw_; ///< while every sweep lags
    int lagSweeps_ = 0;
    int lagLeft_ = 0;
    double lastHz_ = 0.0;
    std::array<Engagement, 4> engagements_;
    int engageLateSweeps_ = 0;
    bool breakBeforeMake_ = false;
    double settlingMs_ = 0.0;
    Settling settling_ = Settling::Steadily;
    std::function<double()> nowMs_;
    QList<double> stillOpenInSweeps_;
    std::optional<OpenContact> openContact_;
    std::array<int, 4> sweepsOnContact_{}; ///< begun since each relay last moved
    int contactOpenAt_ = 0;                ///< the port whose contact is open during this sweep, or 0
    std::pair<double, double> openHz_;
    std::optional<double> contactBeforeOpenPs_;

    QSet<QByteArray> removedBlocks_;
    QHash<QByteArray, QByteArrayList> scripts_;
    QHash<QByteArray, QByteArray> endlessLines_;
    QByteArray endlessStream_;
};
