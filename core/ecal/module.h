#pragma once

// The SabrelCAL module: a box of relays that puts a standard on each of its four ports, and its line-based protocol.
// Every call blocks until the module has answered or its time is up. Every `error` may be null.

#include "core/device/serial_link.h"

#include <QStringList>
#include <QThread>

#include <functional>
#include <optional>

namespace ecal {

inline constexpr int kPortCount = 4; ///< The ports are numbered from 1.

enum class Standard { Open, Short, Load, Through, None };

/// "OPEN", "SHORT", "LOAD", "THROUGH" or "NONE".
QString standardText(Standard standard);

/// Blocks for a number of milliseconds.
using Wait = std::function<void(int ms)>;

/// How long the module and its relays are waited for.
struct Timing
{
    int queryMs = 4'000;
    int switchMs = 8'000;
    int blockLineMs = 30'000;    ///< for each line of a coefficient block
    Wait wait = QThread::msleep; ///< every fixed pause, the settling of the relays included
};

/// The connection to one module. Destroying it closes the port and leaves the relays as they are.
struct Module
{
    explicit Module(LinkOptions options = {}, Timing timing = {});

    SerialLink link;
    QString identity; ///< the reply to "*IDN?" of the last successful `connect`
    Timing timing;
};

/// The sorted names of the serial ports that have the module's USB ids.
QStringList availablePorts();

/// Opens the port and makes sure that a SabrelCAL answers on it. On failure the link is closed.
bool connect(Module& module, const QString& portName, QString* error = nullptr);
void disconnect(Module& module);

/// Drops what is left of earlier replies and sends `command`.
void send(Module& module, const QString& command);

/// The next line from the module, without its line feed but otherwise untrimmed.
std::optional<QString> readLine(Module& module, int timeoutMs, QString* error = nullptr);

/// Sends `command` and returns its one line of reply, past an echo. Empty if there is none or the module refuses.
std::optional<QString> query(Module& module, const QString& command, int timeoutMs, QString* error = nullptr);

/// The message for a `request` that the module answered with "ERROR".
QString refusalText(const QString& request);

/// What the module says that `port` is switched to.
std::optional<QString> portState(Module& module, int port, QString* error = nullptr);

/// Whether a reply of `portState` shows the state `expected`, such as "OPEN" or "THROUGH 2".
bool portStateMatches(const QString& reply, const QString& expected);

/// Switches `port` and reads the state back; a wrong state gets a second try. `partner` is the other end of a THROUGH.
bool setPort(Module& module, int port, Standard standard, int partner = 0, QString* error = nullptr);

/// Switches the ports to NONE one after the other, and stops at the first that fails.
bool resetRelays(Module& module, QString* error = nullptr);

/// The module's temperature reading; 0 when it gives none.
double temperature(Module& module, QString* error = nullptr);

/// The names of the coefficient sets in the module's order. A failure leaves `out` alone.
bool listCoefficientSets(Module& module, QStringList* out, QString* error = nullptr);

} // namespace ecal
