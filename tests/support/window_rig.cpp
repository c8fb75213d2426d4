/*
 * Operates the application's main window as a user would, on hardware that the test supplies.
 * Widgets are looked up by type, object name or English text; clicks, typing and combo choices
 * then pass through reach(), which insists that the control is visible and enabled. Sweeps are
 * awaited by running the event loop until their signal arrives. Whatever cannot be found or does
 * not happen in time throws through require(). References to widgets die with the window, so fetch
 * them again after restart().
 */
#include "tests/support/window_rig.h"

#include "app/ui/controls.h"
#include "app/ui/language.h"
#include "app/ui/text_source.h"
#include "app/ui/theme.h"
#include "app/ui/translate.h"
#include "app/window/log_view.h"
#include "app/window/main_window.h"
#include "app/window/start_up.h"
#include "tests/support/emulated_devices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTextBlock>
#include <QtTest/qtestkeyboard.h>
#include <QtTest/qtestmouse.h>

#include <stdexcept>

namespace {

// A check box can be wider than its label, and a click on the blank part does not toggle it. This
// position lies on the box itself.
constexpr int kCheckBoxIndicatorX = 6;

// Throwing lets the look-ups return references, and it stops a test from inside nested helpers.
void require(bool condition, const QString& problem)
{
    if (!condition)
        throw std::runtime_error(problem.toStdString());
}

/// Lets layouts and zero-length timers run, as they would between two of the user's actions.
void settle()
{
    QCoreApplication::processEvents();
    // processEvents() alone can leave deleteLater() objects alive, so they are deleted explicitly.
    // The second pass handles events which that deletion has posted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

Hardware noHardware()
{
    // Every list is empty and opening fails with a message, so a test does not depend on what is
    // attached to the machine.
    Hardware hardware;
    hardware.service.openDevice = [](const QString&, QString* error) -> std::unique_ptr<VnaDevice> {
        *error = "No such port";
        return nullptr;
    };
    hardware.service.shutdownLimitMs = 60'000;
    hardware.ports.list = [] { return QList<PortEntry>(); };
    hardware.dfu.list = [] { return QList<DfuDevice>(); };
    hardware.ecal.listPorts = [] { return QStringList(); };
    return hardware;
}

Hardware pluggedIn(const PtyHost& host)
{
    Hardware hardware = noHardware();
    hardware.service = emulatedDevices();
    // The name is copied into the lambda, which therefore does not refer to the host.
    hardware.ports.list = [port = host.portName()] { return QList<PortEntry>{{port, port}}; };
    return hardware;
}

WindowRig::WindowRig(Hardware hardware)
    : hardware_(std::move(hardware))
{
    start();
}

WindowRig::~WindowRig()
{
    // The window goes first, so it does not react to the resets below. They keep one test's
    // language and trace setting from reaching the next.
    window_.reset();
    setLanguage(kEnglish);
    setIoTrace(false);
}

void WindowRig::start()
{
    applyStoredAppearance();
    window_ = std::make_unique<MainWindow>(kBuildTime, hardware_);
    window_->show();
    settle();
}

void WindowRig::restart(const std::function<void()>& whileClosed)
{
    // Closing delivers the close event while the window is still whole, as when a user closes it;
    // destruction alone would not.
    window_->close();
    window_.reset();
    // No window exists at this point, so the callback can change what the next one finds at its
    // start.
    if (whileClosed)
        whileClosed();
    start();
}

QObject& WindowRig::find(const QMetaObject& type, const QString& objectName, const QObject* parent) const
{
    QObjectList candidates = (parent ? parent : window_.get())->findChildren<QObject*>();
    // Without a parent the search goes on to other top-level widgets. Those with a parent are
    // skipped, since the window's own are among its children already.
    for (QWidget* other : parent ? QWidgetList() : QApplication::topLevelWidgets()) {
        if (!other->parent() && other != window_.get())
            candidates << other << other->findChildren<QObject*>();
    }
    // An empty name accepts any object of the type, and the first match wins.
    const auto found = std::ranges::find_if(candidates, [&](const QObject* object) {
        return type.cast(object) && (objectName.isEmpty() || object->objectName() == objectName);
    });
    require(found != candidates.end(), QString("There is no %1 \"%2\"").arg(type.className(), objectName));
    return **found;
}

PanelWindow& WindowRig::panel(const QString& title) const
{
    const QList<PanelWindow*> panels = window_->findChildren<PanelWindow*>();
    const auto found = std::ranges::find(panels, title, &PanelWindow::englishTitle);
    require(found != panels.end(), "There is no panel " + title);
    // A hidden panel is opened the way a user does it, with its button in the side column.
    if (!(*found)->isVisible())
        click(button(get<SideColumn>(), title));
    return **found;
}

QAbstractButton& WindowRig::button(const QWidget& parent, const QString& english)
{
    QList<QAbstractButton*> buttons = parent.findChildren<QAbstractButton*>();
    // Either the text or the tooltip may match, so a button that shows only an icon can be found
    // as well. English sources are compared, whatever language is on display.
    buttons.removeIf([&](const QAbstractButton* button) {
        return englishText(button) != english && textSource(button, TextKind::ToolTip).english != english;
    });
    require(!buttons.isEmpty(), "There is no button " + english);
    // Several buttons may share a text, so one that is shown within the parent is preferred. If
    // none is, the first is returned, and a click on it fails in reach() with a clear message.
    const auto shown =
        std::ranges::find_if(buttons, [&](const QWidget* button) { return button->isVisibleTo(&parent); });
    return shown != buttons.end() ? **shown : *buttons.first();
}

QAction& WindowRig::action(const QString& english) const
{
    const QList<QAction*> actions = get<MainMenu>().findChildren<QAction*>();
    const auto found = std::ranges::find(actions, english, englishText);
    require(found != actions.end(), "There is no menu entry " + english);
    return **found;
}

void WindowRig::reach(QWidget& control) const
{
    // A control inside a panel needs that panel open before it can be visible.
    if (const auto* home = qobject_cast<PanelWindow*>(control.window()))
        panel(home->englishTitle());
    settle();
    const QString name = QString("The control \"%1\" (%2)").arg(englishText(&control), control.objectName());
    require(control.isVisible(), name + " is hidden");
    require(control.isEnabled(), name + " is disabled");
}

void WindowRig::click(QAbstractButton& button) const
{
    reach(button);
    QPoint position = button.rect().center();
    if (qobject_cast<QCheckBox*>(&button))
        position.setX(kCheckBoxIndicatorX);
    QTest::mouseClick(&button, Qt::LeftButton, {}, position);
}

void WindowRig::click(const QString& panelTitle, const QString& english) const
{
    click(button(panel(panelTitle), english));
}

void WindowRig::clickInHeader(const QString& english) const
{
    // Pending events can still change which header buttons are shown, and button() chooses by
    // that.
    settle();
    click(button(get<HeaderBar>(), english));
}

void WindowRig::type(QWidget& field, const QString& text) const
{
    reach(field);
    // Selecting everything makes the first character replace the old text. Empty text has no such
    // character, hence the Delete key.
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(&field, Qt::Key_Delete);
    // Each character travels as the event's text, so those without a key code of their own work
    // too.
    for (const QChar character : text)
        QTest::sendKeyEvent(QTest::Click, &field, Qt::Key_unknown, QString(character), {});
    QTest::keyClick(&field, Qt::Key_Return);
}

void WindowRig::choose(QComboBox& combo, const QString& text) const
{
    reach(combo);
    const int index = combo.findText(text);
    require(index >= 0, QString("%1 does not offer \"%2\"").arg(combo.objectName(), text));
    combo.setCurrentIndex(index);
    // setCurrentIndex() does not emit activated(), which Qt reserves for a user's choice, so it is
    // emitted by hand.
    emit combo.activated(index);
}

void WindowRig::connectSimulator(SimDut model) const
{
    selectComboValue(&get<QComboBox>("simDutCombo"), model);
    // An earlier sweep must end first, or its signal would pass for the first sweep of the new
    // connection.
    awaitIdle();
    awaitSweep([this] { get<SimulatorControl>().connectSimulator(); });
}

void WindowRig::connectDemo() const
{
    awaitIdle();
    awaitSweep([this] { get<QAbstractButton>("sabrelDemoButton").click(); });
}

void WindowRig::connectDevice() const
{
    awaitSweep([this] { get<Connection>().toggleConnect(); });
}

void WindowRig::selectDut(SimDut model) const
{
    selectComboValue(&get<QComboBox>("simDutCombo"), model);
    // If the selection itself sets off a sweep, sweep() waits for that one and then runs another.
    sweep();
}

Sweep WindowRig::sweep() const
{
    auto& sweeps = get<SweepControl>();
    require(sweeps.deviceConnected(), "Nothing is connected");
    // The signal does not say which sweep it belongs to, so one already under way has to finish
    // before the new one starts.
    if (sweeps.sweepInFlight())
        awaitSweep();
    awaitSweep([&] { sweeps.runSweep(); });
    return sweeps.lastSweep();
}

void WindowRig::awaitSweep(const std::function<void()>& action) const
{
    bool finished = false;
    // The listener is declared after the flag and so destroyed before it. That cuts the connection
    // even when require() throws, and no late signal writes to a dead variable.
    const QObject listener;
    // Connecting before the action runs catches a sweep that finishes within it. Without an
    // action, this waits for the next sweep to end.
    QObject::connect(&get<SweepControl>(), &SweepControl::sweepFinished, &listener, [&] { finished = true; });
    if (action)
        action();
    require(waitUntil([&] { return finished; }), "No sweep has finished");
}

void WindowRig::awaitIdle() const
{
    const auto& sweeps = get<SweepControl>();
    // Continuous sweeping may never pause, so it counts as idle here instead of running into the
    // time limit.
    require(waitUntil([&] { return sweeps.continuous() || !sweeps.sweepInFlight(); }), "A sweep does not end");
}

void WindowRig::setStimulus(double startMHz, double stopMHz, int points) const
{
    get<Stimulus>().setStimulusRange(startMHz, stopMHz);
    get<Stimulus>().setPoints(points);
}

QStringList WindowRig::log(LogLevel level) const
{
    // The order must match the values of LogLevel, which index this list.
    static const QStringList kTags{"INF", "WRN", "ERR", "TX", "RX"};
    auto& view = get<LogView>();
    view.flush();
    QStringList texts;
    for (QTextBlock line = view.document()->begin(); line.isValid(); line = line.next()) {
        // The tag is the second word of a line and the message is all that follows: "10:15 WRN
        // Port lost" yields "Port lost" for the tag WRN.
        if (line.text().section(' ', 1, 1) == kTags[static_cast<int>(level)])
            texts.append(line.text().section(' ', 2));
    }
    return texts;
}

void WindowRig::clearLog() const
{
    get<LogView>().flush();
    get<LogView>().clear();
}

QString WindowRig::status() const
{
    return get<StatusLine>().text();
}
