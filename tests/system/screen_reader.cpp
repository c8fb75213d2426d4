/*
 * Starts a private message bus and reads from it which widgets a program shows. The program under
 * test gets the bus's address through environment(), and hears the same address again when it asks
 * for the accessibility bus. controls() finds the windows by title among the programs on the bus
 * and walks down their widgets level by level. Each level is put as one batch of requests, whose
 * answers keep the order of the nodes, so the lists are matched by index.
 */
#include "tests/system/screen_reader.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>

namespace {

constexpr char kAccessible[] = "org.a11y.atspi.Accessible";
constexpr char kRootPath[] = "/org/a11y/atspi/accessible/root";
constexpr uint kScreenCoordinates = 0;
// Nodes with these roles are listed themselves, but their children are not visited, which saves
// round trips.
const QStringList kRolesWithoutControls{"combo box", "label", "list", "spin box", "tree"};

// Bit positions in the AT-SPI state set. All are below 32, so the first of its 32-bit words holds
// them.
enum StateBit : uint { Enabled = 1U << 8, Focused = 1U << 12, Showing = 1U << 25 };

/// A widget's address on the bus.
struct Node
{
    QString service;
    QString path;
};

/// Asks all nodes at once, since every round trip is slow on a busy machine. The answer of one that has gone is
/// invalid.
QVariantList ask(const QDBusConnection& bus, const QList<Node>& nodes, const QString& interface, const QString& method,
                 const QVariantList& arguments = {})
{
    QList<QDBusPendingCall> calls;
    for (const Node& node : nodes) {
        QDBusMessage request = QDBusMessage::createMethodCall(node.service, node.path, interface, method);
        request.setArguments(arguments);
        calls.append(bus.asyncCall(request));
    }
    QVariantList answers;
    // All requests are on their way by now, so the wait is about as long as the slowest answer,
    // not the sum. A failed call still adds an entry, which keeps answers[i] with nodes[i].
    for (QDBusPendingCall& call : calls) {
        call.waitForFinished();
        answers.append(call.isError() ? QVariant() : call.reply().arguments().value(0));
    }
    return answers;
}

QVariantList askNames(const QDBusConnection& bus, const QList<Node>& nodes)
{
    return ask(bus, nodes, "org.freedesktop.DBus.Properties", "Get", {kAccessible, "Name"});
}

QString nameIn(const QVariant& answer)
{
    // A property comes wrapped in a D-Bus variant. An invalid answer gives an empty name.
    return answer.value<QDBusVariant>().variant().toString();
}

QList<Node> childrenOf(const QDBusConnection& bus, const QList<Node>& parents)
{
    QList<Node> nodes;
    for (const QVariant& answer : ask(bus, parents, kAccessible, "GetChildren")) {
        if (!answer.isValid())
            continue;
        // The answer is an array of structures, each a bus name and an object path, and is
        // unpacked by hand. The loop's step closes the structure that its body has opened, so
        // nothing in the body may skip ahead before beginStructure().
        const auto list = answer.value<QDBusArgument>();
        for (list.beginArray(); !list.atEnd(); list.endStructure()) {
            QString service;
            QDBusObjectPath path;
            list.beginStructure();
            list >> service >> path;
            nodes.append({service, path.path()});
        }
        list.endArray();
    }
    return nodes;
}

/// Appends the nodes that show to `controls`, and returns those whose children are worth a look.
QList<Node> describeShowing(const QDBusConnection& bus, const QList<Node>& nodes, QList<Control>& controls)
{
    const QVariantList states = ask(bus, nodes, kAccessible, "GetState");
    const QVariantList names = askNames(bus, nodes);
    const QVariantList roles = ask(bus, nodes, kAccessible, "GetRoleName");
    // Qt 6.4 gets the size wrong when it is asked for window coordinates.
    const QVariantList rects = ask(bus, nodes, "org.a11y.atspi.Component", "GetExtents", {kScreenCoordinates});

    QList<Node> parents;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        // A node that has gone yields an empty list and so state 0, which drops it here like a
        // hidden one. What lies below a hidden node is not visited either.
        const uint state = qdbus_cast<QList<uint>>(states[i]).value(0);
        if (!(state & Showing))
            continue;
        controls.append({.name = nameIn(names[i]),
                         .role = roles[i].toString(),
                         .rect = qdbus_cast<QRect>(rects[i]),
                         .enabled = (state & Enabled) != 0,
                         .focused = (state & Focused) != 0});
        if (!kRolesWithoutControls.contains(controls.last().role))
            parents.append(nodes[i]);
    }
    return parents;
}

} // namespace

// The initialisers depend on the order in which the members are declared: the daemon must run
// before it can print its address, and the connection needs that address. The address also serves
// as the connection's name.
ScreenReader::ScreenReader()
    : daemon_("dbus-daemon", {"--nofork", "--print-address", "--config-file", QUARLYN_SYSTEM_TESTS "/bus.conf"})
    , address_(daemon_.awaitLine())
    , bus_(QDBusConnection::connectToBus(address_, address_))
{
    // The object is registered before the name, so whoever finds org.a11y.Bus can already call
    // GetAddress.
    require(bus_.registerObject("/org/a11y/bus", this, QDBusConnection::ExportAllSlots) &&
                bus_.registerService("org.a11y.Bus"),
            "Cannot offer the accessibility bus: " + bus_.lastError().message());
}

ScreenReader::~ScreenReader()
{
    // Qt keeps a named connection until it is told to drop it. This runs before the members are
    // destroyed, so the daemon is still there.
    QDBusConnection::disconnectFromBus(bus_.name());
}

QProcessEnvironment ScreenReader::environment() const
{
    QProcessEnvironment environment;
    environment.insert("DBUS_SESSION_BUS_ADDRESS", address_);
    environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    return environment;
}

QList<Control> ScreenReader::controls(const QString& windowTitle) const
{
    QList<Node> roots;
    for (const QString& service : bus_.interface()->registeredServiceNames().value()) {
        // Every connection has one unique name, which begins with a colon. Well-known names would
        // list a program twice, and the reader's own connection has no widgets.
        if (service.startsWith(':') && service != bus_.baseService())
            roots.append({service, kRootPath});
    }
    QList<Node> level = childrenOf(bus_, roots);
    const QVariantList titles = askNames(bus_, level);
    QList<Node> windows;
    for (qsizetype i = 0; i < level.size(); ++i) {
        if (nameIn(titles[i]) == windowTitle)
            windows.append(level[i]);
    }

    QList<Control> controls;
    // Each round appends one level, so the window comes before its contents. Without a matching
    // window the loop does not run and the result is empty.
    for (level = windows; !level.isEmpty();)
        level = childrenOf(bus_, describeShowing(bus_, level, controls));

    // The first entry is the window. If it is at (100, 50) on the screen, a button at (130, 90)
    // moves to (30, 40). An empty list gives a default rectangle, and there is nothing to move.
    const QPoint origin = controls.value(0).rect.topLeft();
    for (Control& control : controls)
        control.rect.translate(-origin);
    return controls;
}
