/*
 * Speaks the module's line protocol over a serial link: one command goes out, and one line of
 * reply comes back. Nearly all functions go through `query`, which drops stale input, skips an
 * echo, logs the exchange and turns "ERROR" into a failure. Connecting opens the link and then
 * asks for the identity, closing the link again if the answer is wrong. Switching a relay does not
 * rely on the reply alone but reads the state back, with one repeat. Coefficient blocks have many
 * lines, so their reader uses `send` and `readLine` directly.
 */
#include "core/ecal/module.h"

#include "core/base/error_text.h"
#include "core/base/log.h"
#include "core/device/usb_ids.h"

#include <QSerialPortInfo>

namespace ecal {

namespace {

constexpr int kAfterOpenMs = 200;
constexpr int kIdentifyRetryMs = 500;
constexpr int kSwitchRetryMs = 150;
constexpr int kLoggedReplyLength = 60;

std::optional<QString> identify(Module& module, QString* error)
{
    // Stays as it is when the module answers with a blank line, since `query` sets a problem only
    // when it fails.
    QString problem = "no answer to *IDN?";
    const auto askAfter = [&](int pauseMs) {
        module.timing.wait(pauseMs);
        return query(module, "*IDN?", module.timing.queryMs, &problem).value_or(QString());
    };
    // The first question can come too early for a module whose port has just been opened, so
    // silence or a refusal gets one more try after a longer pause. A wrong but non-empty answer is
    // final.
    QString reply = askAfter(kAfterOpenMs);
    if (reply.isEmpty())
        reply = askAfter(kIdentifyRetryMs);

    if (reply.startsWith("SabrelCAL", Qt::CaseInsensitive))
        return reply;
    fail(error, reply.isEmpty() ? problem : QString("Not a SabrelCAL device (*IDN? = \"%1\").").arg(reply));
    return std::nullopt;
}

/// Success, with no error text left from an earlier call.
bool succeed(QString* error)
{
    if (error)
        error->clear();
    return true;
}

QString switchCommand(int port, const QString& state)
{
    return QString(":PORT %1 %2").arg(port).arg(state);
}

} // namespace

QString standardText(Standard standard)
{
    // Indexed by the enum's value, so the order must follow `Standard`.
    static constexpr const char* kTexts[] = {"OPEN", "SHORT", "LOAD", "THROUGH", "NONE"};
    return kTexts[static_cast<int>(standard)];
}

Module::Module(LinkOptions options, Timing timing)
    : link(std::move(options))
    , timing(std::move(timing))
{
}

QStringList availablePorts()
{
    QStringList names;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) {
        // Both USB ids must match, so other serial adapters are left out of the list.
        if (UsbId{port.vendorIdentifier(), port.productIdentifier()} == kSabrelCalUsbId)
            names.append(port.portName());
    }
    names.sort();
    return names;
}

bool connect(Module& module, const QString& portName, QString* error)
{
    if (!module.link.open(portName, error))
        return false;
    module.link.setDataTerminalReady(true);
    module.link.setRequestToSend(true);

    const std::optional<QString> identity = identify(module, error);
    if (!identity) {
        // `identity` is not touched on this path and still holds the reply of the last successful
        // connect.
        disconnect(module);
        return false;
    }
    module.identity = *identity;
    logMessage(LogLevel::Info, QString("SabrelCAL connected: %1").arg(*identity));
    return true;
}

void disconnect(Module& module)
{
    module.link.close();
}

void send(Module& module, const QString& command)
{
    // A late reply to an earlier command would otherwise be taken for the answer to this one.
    module.link.discardInput();
    module.link.write(command.toLatin1() + "\r\n");
}

std::optional<QString> readLine(Module& module, int timeoutMs, QString* error)
{
    QString problem;
    const QByteArray line = module.link.readUntil("\n", timeoutMs, &problem);
    // The problem text decides, not the line: a blank line is a valid line and comes back as an
    // empty string, not as nothing.
    if (problem.isEmpty())
        return QString::fromLatin1(line);
    fail(error, problem);
    return std::nullopt;
}

std::optional<QString> query(Module& module, const QString& command, int timeoutMs, QString* error)
{
    if (!module.link.isOpen()) {
        fail(error, "SabrelCAL is not connected.");
        return std::nullopt;
    }

    send(module, command);
    QString problem;
    const auto nextLine = [&] { return readLine(module, timeoutMs, &problem).value_or(QString()).trimmed(); };
    QString reply = nextLine();
    // Only an exact echo leads to a second read, so a command that is echoed can take up to twice
    // `timeoutMs`. After a timeout the reply is empty and no second wait follows.
    if (reply == command)
        reply = nextLine();
    logMessage(LogLevel::Info, QString("SabrelCAL cmd \"%1\" -> \"%2\"%3")
                                   .arg(command, reply.left(kLoggedReplyLength),
                                        problem.isEmpty() ? QString() : QString("  [%1]").arg(problem)));

    // A refusal arrives as an ordinary line, so the link reports no problem for it and it has to
    // be turned into one here.
    if (reply == "ERROR")
        problem = refusalText(command);
    if (problem.isEmpty())
        return reply;
    fail(error, problem);
    return std::nullopt;
}

QString refusalText(const QString& request)
{
    return QString("SabrelCAL returned ERROR for \"%1\".").arg(request);
}

std::optional<QString> portState(Module& module, int port, QString* error)
{
    return query(module, QString(":PORT? %1").arg(port), module.timing.queryMs, error);
}

bool portStateMatches(const QString& reply, const QString& expected)
{
    const QString state = reply.toUpper();
    const QString wanted = expected.toUpper();
    const QString through = standardText(Standard::Through);
    // For "THROUGH 2" the reply must contain both "THROUGH" and "2", in any arrangement, so
    // "through,2" matches as well. Without a partner the remainder is empty, which any text
    // contains.
    if (wanted.startsWith(through))
        return state.contains(through) && state.contains(wanted.mid(through.size()).trimmed());
    // Other states must appear as a whole word: "PORT 1 OPEN" matches "OPEN", but "OPENED" does
    // not.
    return state.simplified().split(' ').contains(wanted);
}

bool setPort(Module& module, int port, Standard standard, int partner, QString* error)
{
    QString expected = standardText(standard);
    if (standard == Standard::Through && partner > 0)
        expected += QString(" %1").arg(partner);
    // With a partner this becomes, for example, ":PORT 1 THROUGH 2".
    const QString command = switchCommand(port, expected);
    if (!query(module, command, module.timing.switchMs, error))
        return false;

    // A module that reports no state is believed. Once it has reported a wrong one, only the right one will do.
    QString state = portState(module, port).value_or(QString());
    if (state.isEmpty() || portStateMatches(state, expected))
        return succeed(error);

    module.timing.wait(kSwitchRetryMs);
    // The reply to the repeated command is ignored because the state read back afterwards decides.
    query(module, command, module.timing.switchMs);
    // If the second reading brings nothing, the wrong state from the first one stands and the call
    // fails below.
    if (const QString again = portState(module, port).value_or(QString()); !again.isEmpty())
        state = again;
    if (portStateMatches(state, expected))
        return succeed(error);
    return fail(
        error,
        QString("SabrelCAL port %1 reports \"%2\" after setting %3.").arg(QString::number(port), state, expected));
}

bool resetRelays(Module& module, QString* error)
{
    for (int port = 1; port <= kPortCount; ++port) {
        // `query` rather than `setPort`, so the state is not read back: an accepted command counts
        // as done.
        if (!query(module, switchCommand(port, standardText(Standard::None)), module.timing.queryMs, error))
            return false;
    }
    return true;
}

double temperature(Module& module, QString* error)
{
    // A reply that is not a number also gives 0, and in that case `error` is not set.
    return query(module, ":TEMP?", module.timing.queryMs, error).value_or(QString()).toDouble();
}

bool listCoefficientSets(Module& module, QStringList* out, QString* error)
{
    std::optional<QString> reply = query(module, ":COEFFicient:LIST?", module.timing.queryMs, error);
    // "A,B C" gives three names. A blank reply gives an empty list and still counts as success.
    if (reply)
        *out = reply->replace(',', ' ').simplified().split(' ', Qt::SkipEmptyParts);
    return reply.has_value();
}

} // namespace ecal
