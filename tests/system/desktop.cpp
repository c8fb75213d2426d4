/*
 * Drives a private X display as a user would, finding controls through the screen reader and
 * sending input with `xdotool`. Each look for a control goes through `await`, which polls until a
 * finder gives a steady result and otherwise throws with a list of what was there. Clicks build on
 * that by turning the control's rectangle into pointer moves, with wheel steps if it lies too low.
 * Typing goes to whatever has the focus, so `fill` clicks and checks the focus first.
 */
#include "tests/system/desktop.h"

#include "tests/support/wait.h"

#include <algorithm>

namespace {

constexpr char kLeftButton[] = "1";
constexpr char kWheelDown[] = "5";
/// Where no control takes the wheel.
constexpr int kPanelMarginPx = 4;

template <typename Predicate>
std::optional<Control> firstOf(const QList<Control>& controls, Predicate matches)
{
    const auto found = std::ranges::find_if(controls, matches);
    return found == controls.end() ? std::nullopt : std::optional(*found);
}

std::optional<Control> fieldBeside(const QList<Control>& controls, const QString& text)
{
    // Without a label of exactly this text, no field matches.
    const std::optional<Control> neighbour = firstOf(controls, [&](const Control& each) { return each.name == text; });
    return firstOf(controls, [&](const Control& each) {
        // The x tested is the field's own left edge, so only the height counts: a label centred at
        // y 110 matches a field from 100 to 120, but not one from 130 to 150.
        return neighbour && each.enabled && (each.role == "text" || each.role == "spin box") &&
               each.rect.contains(each.rect.left(), neighbour->rect.center().y());
    });
}

} // namespace

// The members start in the order of their declaration, which this relies on: the server prints its
// display number once it is ready, say 99, `display_` becomes ":99", and only then can the window
// manager be pointed at it.
Desktop::Desktop()
    : server_("Xvfb", {"-displayfd", "1", "-screen", "0", "1600x1000x24", "-nolisten", "tcp", "-noreset"})
    , display_(':' + server_.awaitLine())
    , windowManager_("openbox", {"--sm-disable", "--startup", "echo ready"}, displayEnvironment())
{
    // Skips other output until the startup command reports. Should the window manager end first,
    // `awaitLine` throws, so this cannot spin forever.
    while (windowManager_.awaitLine() != "ready") {
    }
}

QProcessEnvironment Desktop::environment() const
{
    QProcessEnvironment environment = reader_.environment();
    environment.insert("DISPLAY", display_);
    environment.insert("QT_QPA_PLATFORM", "xcb");
    // The user's own desktop must not lend its file dialogs or its scale.
    environment.insert("QT_QPA_PLATFORMTHEME", "generic");
    environment.insert("QT_SCALE_FACTOR", "1");
    return environment;
}

void Desktop::see(const QString& window, const QString& text) const
{
    await(window, text, [&](const QList<Control>& controls) {
        return firstOf(controls, [&](const Control& each) { return each.name.startsWith(text); });
    });
}

void Desktop::seeFocusOn(const QString& window, const QString& text) const
{
    await(window, "the focus on " + text, [&](const QList<Control>& controls) {
        return firstOf(controls, [&](const Control& each) { return each.name == text && each.focused; });
    });
}

void Desktop::click(const QString& window, const QString& text) const
{
    const auto button = [&](const QList<Control>& controls) {
        return firstOf(controls, [&](const Control& each) {
            return each.name == text && each.enabled && (each.role.contains("button") || each.role == "check box");
        });
    };
    clickOn(window, text, button);
}

void Desktop::fill(const QString& window, const QString& label, const QString& text) const
{
    const auto field = [&](const QList<Control>& controls) { return fieldBeside(controls, label); };
    clickOn(window, "a field beside " + label, field);
    // Keys go to the focused control, so typing before the click has taken effect could change
    // another one.
    await(window, "the focus beside " + label, [&](const QList<Control>& controls) {
        const std::optional<Control> found = field(controls);
        return found && found->focused ? found : std::nullopt;
    });
    // Selects the old text, so that typing replaces it.
    press({"ctrl+a"});
    // The "--" ends the options, so a text such as "-20" is typed and not parsed.
    xdotool({"type", "--", text});
    press({"Return"});
}

void Desktop::press(const QStringList& keys) const
{
    xdotool(QStringList{"key"} + keys);
}

/// The control must look the same twice in a row, so that a layout which is still settling misleads no click.
Control Desktop::await(const QString& window, const QString& what, const Finder& find) const
{
    QList<Control> controls;
    std::optional<Control> found;
    const bool settled = waitUntil([&] {
        controls = reader_.controls(window);
        // `before` receives the previous look's result while `found` takes the new one. The first
        // look has nothing to compare with, so at least two are needed.
        const std::optional<Control> before = std::exchange(found, find(controls));
        return found && found == before;
    });
    if (settled && found)
        return *found;

    QStringList shown;
    for (const Control& control : std::as_const(controls))
        shown.append(QString("%1 \"%2\"").arg(control.role, control.name));
    throw std::runtime_error(
        QString("\"%1\" does not show %2, only: %3").arg(window, what, shown.join(", ")).toStdString());
}

void Desktop::clickOn(const QString& window, const QString& what, const Finder& find) const
{
    QRect rect = await(window, what, find).rect;
    const QString id = windowId(window);
    const auto useButton = [&](QPoint at, const QString& button) {
        xdotool({"mousemove", "--window", id, QString::number(at.x()), QString::number(at.y()), "click", button});
    };

    // The first control listed stands for the window itself, and its bottom edge is the limit of
    // what can be clicked.
    const QRect frame = reader_.controls(window).value(0).rect;
    // One wheel step per round. With a frame ending at 799 and a control ending at 950, it scrolls
    // until the control ends at 799 or above.
    while (rect.bottom() > frame.bottom()) {
        useButton({kPanelMarginPx, frame.center().y()}, kWheelDown);
        rect = await(window, what + " further up", [&](const QList<Control>& controls) {
                   const std::optional<Control> found = find(controls);
                   // Demands a higher position than before the step, so a stale rectangle is never
                   // used. If scrolling no longer moves the control, `await` throws and the loop
                   // ends.
                   return found && found->rect.top() < rect.top() ? found : std::nullopt;
               }).rect;
    }
    useButton(rect.center(), kLeftButton);
}

void Desktop::move(const QString& window, const QPoint& topLeft) const
{
    xdotool({"windowmove", windowId(window), QString::number(topLeft.x()), QString::number(topLeft.y())});
}

/// Qt calls a window shown before the window manager has put it on the screen.
QString Desktop::windowId(const QString& window) const
{
    // Waits for a visible match. The anchors keep a window whose title merely contains this one
    // from being taken.
    return xdotool({"search", "--sync", "--onlyvisible", "--limit", "1", "--name", '^' + window + '$'}).trimmed();
}

QProcessEnvironment Desktop::displayEnvironment() const
{
    // Helper tools get the display but none of the settings that `environment` adds for the
    // program.
    QProcessEnvironment environment = toolEnvironment();
    environment.insert("DISPLAY", display_);
    return environment;
}

QString Desktop::xdotool(const QStringList& arguments) const
{
    // Returns after the tool has exited, so successive actions are sent in order, and a failed one
    // throws.
    return ChildProcess("xdotool", arguments, displayEnvironment()).result();
}
