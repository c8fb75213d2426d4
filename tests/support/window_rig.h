#pragma once

#include "app/ui/panel_window.h"
#include "app/window/hardware.h"
#include "core/base/log.h"
#include "core/base/sweep_point.h"
#include "core/device/simulator/sim_dut.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/wait.h"

#include <functional>
#include <memory>

class PtyHost;
class QAbstractButton;
class QAction;
class QComboBox;
class QMainWindow;

/// A machine with nothing plugged in. Replace the parts that a test needs.
Hardware noHardware();
/// A machine whose one serial port leads to an emulator.
Hardware pluggedIn(const PtyHost& host);

/// The whole program in a test: a themed `MainWindow`, shown, on the test's own settings store. Link
/// `quarlyn_test_window`. What cannot be found, cannot be clicked or does not happen throws, which fails the test.
///
///     WindowRig rig;
///     rig.connectSimulator(SimDut::Filter);
///     rig.click("Calibrate", "Open");
///     rig.type(rig.get<QDoubleSpinBox>("startSpin"), "430");
///     EXPECT_EQ(rig.get<Stimulus>().startMHz(), 430);
class WindowRig
{
public:
    static constexpr char kBuildTime[] = "2001-02-03 04:05:06";

    explicit WindowRig(Hardware hardware = noHardware());
    ~WindowRig();
    Q_DISABLE_COPY_MOVE(WindowRig)

    ScriptedPrompts prompts;

    QMainWindow& window() const { return *window_; }
    /// Closes and destroys the window, runs `whileClosed`, and starts again on the same store. Every reference into
    /// the old window is void afterwards.
    void restart(const std::function<void()>& whileClosed = {});

    // Finding. These also reach floating read-out panels and a full-screen chart.

    /// The first feature or control of this type, and with this object name if one is given.
    template <typename T>
    T& get(const QString& objectName = {}) const
    {
        return static_cast<T&>(find(T::staticMetaObject, objectName, nullptr));
    }
    /// The same below `parent`.
    template <typename T>
    T& get(const QObject& parent, const QString& objectName = {}) const
    {
        return static_cast<T&>(find(T::staticMetaObject, objectName, &parent));
    }
    /// The panel with this English title, opened by its side button if it is closed.
    PanelWindow& panel(const QString& title) const;
    /// The first button or check box below `parent` with this English text or tool tip; one that shows, if any does.
    static QAbstractButton& button(const QWidget& parent, const QString& english);
    /// The menu entry with this English text, "&" included.
    QAction& action(const QString& english) const;

    // Acting as the user. The panel of a control is opened first; one that is hidden or disabled even then throws.

    void click(QAbstractButton& button) const;
    void click(const QString& panelTitle, const QString& english) const;
    void clickInHeader(const QString& english) const;
    /// Replaces the text of a field or spin box and presses Enter.
    void type(QWidget& field, const QString& text) const;
    /// Picks the item that shows this text.
    void choose(QComboBox& combo, const QString& text) const;

    // Measuring. Each returns when its sweep has been stored and drawn.

    void connectSimulator(SimDut model = SimDut::Antenna) const;
    /// The simulator's two-port demonstration.
    void connectDemo() const;
    /// Presses Connect, for `Hardware` that lists an emulated device which can sweep.
    void connectDevice() const;
    /// Puts another model on the connected simulator and sweeps it.
    void selectDut(SimDut model) const;
    /// One new sweep, after the outstanding one if there is any. Returns the raw points.
    Sweep sweep() const;
    /// Runs `action` and waits for the end of the next sweep, good or not.
    void awaitSweep(const std::function<void()>& action = {}) const;
    /// Does not sweep.
    void setStimulus(double startMHz, double stopMHz, int points) const;

    // Reading.

    /// The texts that this window has logged at `level`, oldest first.
    QStringList log(LogLevel level) const;
    void clearLog() const;
    /// The status line.
    QString status() const;

private:
    void start();
    QObject& find(const QMetaObject& type, const QString& objectName, const QObject* parent) const;
    void reach(QWidget& control) const;
    void awaitIdle() const;

    Hardware hardware_;
    std::unique_ptr<QMainWindow> window_;
};
