#include "app/ui/appearance.h"
#include "app/ui/controls.h"
#include "app/ui/theme.h"
#include "app/window/side_column.h"
#include "tests/support/window_rig.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include <gmock/gmock.h>
#include <sys/types.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace {

xcb_connection_t* server()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

template <typename Reply>
using Answer = std::unique_ptr<Reply, void (*)(void*)>;

/// Where the X server shows the widget, whatever Qt believes.
QRect onScreen(const QWidget& widget)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(server())).data->root;
    const auto window = static_cast<xcb_window_t>(widget.window()->winId());
    const Answer<xcb_translate_coordinates_reply_t> reply(
        xcb_translate_coordinates_reply(server(), xcb_translate_coordinates(server(), window, root, 0, 0), nullptr),
        std::free);
    if (!reply)
        throw std::runtime_error("The X server does not know the window");
    return {QPoint(reply->dst_x, reply->dst_y) + widget.mapTo(widget.window(), QPoint()), widget.size()};
}

/// The window manager has framed and mapped the window: the X server shows it, whatever Qt has heard of so far.
bool mapped(const QWidget& window)
{
    const Answer<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(
            server(), xcb_get_window_attributes(server(), static_cast<xcb_window_t>(window.winId())), nullptr),
        std::free);
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

/// What a user sees, and what pop-ups are placed from, agree: the window stands at this place, and Qt believes it
/// there. Qt's own word that a window is shown or moved comes before the window manager has framed and placed it, and
/// so does its belief of the place until the window manager has answered.
bool standsAt(const QWidget& window, const QPoint& place)
{
    return mapped(window) && onScreen(window).topLeft() == place && window.mapToGlobal(QPoint()) == place;
}

std::string whereIs(const QWidget& window, const QPoint& place)
{
    const QPoint shown = onScreen(window).topLeft();
    const QPoint believed = window.mapToGlobal(QPoint());
    return QString("%1 at %2,%3, believed at %4,%5, wanted at %6,%7")
        .arg(mapped(window) ? "shown" : "not shown")
        .arg(shown.x())
        .arg(shown.y())
        .arg(believed.x())
        .arg(believed.y())
        .arg(place.x())
        .arg(place.y())
        .toStdString();
}

/// The state of a process as its kernel reports it: 'T' when it is stopped.
char processState(pid_t pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // pid (comm) state ...
    const QByteArray line = stat.readAll();
    const qsizetype commEnd = line.lastIndexOf(')');
    return commEnd > 0 && commEnd + 2 < line.size() ? line.at(commEnd + 2) : char(0);
}

/// The process has not exited: one that has stands as a zombie until its parent, this process, ends.
bool runs(pid_t pid)
{
    const char state = processState(pid);
    return state != 0 && state != 'Z' && state != 'X';
}

/// The window manager that the desktop tests start beside them: a child process of this one.
pid_t windowManager()
{
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        QFile stat("/proc/" + entry + "/stat");
        if (!isPid || !stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...
        const QByteArray line = stat.readAll();
        const qsizetype commEnd = line.lastIndexOf(')');
        const QList<QByteArray> rest = line.mid(commEnd + 2).split(' ');
        if (line.mid(line.indexOf('(') + 1, commEnd - line.indexOf('(') - 1) == "openbox" && rest.size() > 1 &&
            rest[1].toInt() == getpid() && runs(pid))
            return pid;
    }
    throw std::runtime_error("No window manager runs beside the tests");
}

/// Waits until the condition holds while the window manager runs. Once it has exited, what it was asked to do is never
/// done, and the X server shows every window where the program asks for it: no wait for it would end, and nothing
/// that follows would be checked.
template <typename Condition>
testing::AssertionResult waitWhileRuns(pid_t windowManager, Condition condition)
{
    bool holds = false;
    static_cast<void>(waitUntil([&] {
        holds = condition();
        return holds || !runs(windowManager);
    }));
    if (!runs(windowManager))
        return testing::AssertionFailure() << "the window manager beside the tests has exited";
    return holds ? testing::AssertionSuccess() : testing::AssertionFailure();
}

/// A list touches or covers its box: the theme's lists drop below it, or above it when the screen has no room below,
/// while the plain style lays the list over the box.
bool opensAt(const QRect& list, const QRect& box)
{
    constexpr int kSlackPx = 3;
    return list.adjusted(-kSlackPx, -kSlackPx, kSlackPx, kSlackPx).intersects(box) && list.left() < box.right() &&
           list.right() > box.left();
}

void expectEveryListAtItsBox(const WindowRig& rig, pid_t windowManager, const QString& panelTitle, const QString& when)
{
    const std::string what = panelTitle.toStdString() + " " + when.toStdString();
    PanelWindow& panel = rig.panel(panelTitle);
    const QWidget& button = WindowRig::button(rig.get<SideColumn>(), panelTitle);
    const QPoint anchor(onScreen(rig.get<SideColumn>()).x(), onScreen(button).y());
    const QPoint place = panelPosition(panel.size(), anchor, button.screen()->availableGeometry());
    // Pop-ups are placed from where Qt believes the panel to be.
    ASSERT_TRUE(waitWhileRuns(windowManager, [&] { return standsAt(panel, place); }))
        << what << ": " << whereIs(panel, place);

    for (QComboBox* box : panel.findChildren<QComboBox*>()) {
        if (!box->isVisible() || box->visibleRegion().isEmpty() || box->count() == 0)
            continue;
        box->showPopup();
        QWidget& list = *box->view()->window();
        ASSERT_TRUE(waitWhileRuns(windowManager, [&] { return list.isVisible() && mapped(list); })) << what;
        const QRect listRect = onScreen(list);
        const QRect boxRect = onScreen(*box);
        EXPECT_TRUE(opensAt(listRect, boxRect))
            << what << " " << box->objectName().toStdString() << ": list at " << listRect.x() << "," << listRect.y()
            << ", box at " << boxRect.x() << "," << boxRect.y();
        box->hidePopup();
        ASSERT_TRUE(waitWhileRuns(windowManager, [&] { return !list.isVisible(); })) << what;
    }
}

/// Plays a window manager that is slow to confirm a window's place: stops it as soon as the window is mapped, and
/// holds back whatever confirmation it had sent by then, until it goes out of scope.
///
/// A window manager that is stopped while it holds the X server keeps every other client waiting for the server's
/// answers, this test and the program under it included. So it is let go at once when the server does not answer
/// after the stop, and a watchdog of its own lets it go, however the test thread is blocked, should a round ever take
/// longer than any round does.
class LateWindowManager : public QAbstractNativeEventFilter
{
public:
    LateWindowManager(const QWidget& window, pid_t windowManager)
        : pid_(windowManager)
        , window_(static_cast<xcb_window_t>(window.winId()))
    {
        qApp->installNativeEventFilter(this);
    }
    ~LateWindowManager() override
    {
        qApp->removeNativeEventFilter(this);
        {
            const std::lock_guard lock(mutex_);
            ended_ = true;
            continueLocked();
        }
        wake_.notify_all();
        watchdog_.join();
    }
    Q_DISABLE_COPY_MOVE(LateWindowManager)

    /// Waits until the window manager has been stopped, or let go at once, and all that it sent has been handled
    /// (and held back).
    testing::AssertionResult stopped() const
    {
        return waitWhileRuns(pid_, [&] { return acted_ && markersSeen_ == 1; });
    }

    /// The kernel stopped the window manager, and it holds nothing that the server makes others wait for.
    bool holding() const
    {
        const std::lock_guard lock(mutex_);
        return held_ && !rescued_;
    }

    /// The watchdog let the window manager go: what the round saw since may have been confirmed by it.
    bool rescued() const
    {
        const std::lock_guard lock(mutex_);
        return rescued_;
    }

    /// Waits until the program has handled everything that the X server sent it so far.
    bool caughtUp()
    {
        const uint32_t sent = sendMarker();
        return waitUntil([&] { return markersSeen_ == sent; });
    }

    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override
    {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const int type = event->response_type & 0x7f;
        const bool sent = event->response_type & 0x80;
        if (type == XCB_MAP_NOTIFY && reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == window_ &&
            !acted_) {
            acted_ = true;
            const bool halted = stop();
            // Whatever the window manager sent lies before this marker, and whatever the program sends comes after.
            sendMarker();
            if (halted && serverAnswers()) {
                const std::lock_guard lock(mutex_);
                held_ = true;
            } else {
                const std::lock_guard lock(mutex_);
                continueLocked();
            }
        } else if (holding() && markersSeen_ == 0 && type == XCB_CONFIGURE_NOTIFY && sent &&
                   reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window == window_) {
            return true;
        } else if (type == XCB_CLIENT_MESSAGE) {
            const auto* marker = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (marker->window == window_ && marker->type == XCB_ATOM_NOTICE) {
                markersSeen_ = marker->data.data32[0];
                return true;
            }
        }
        return false;
    }

private:
    /// A round takes well under a second on a busy machine; the watchdog only ends one that hangs.
    static constexpr std::chrono::seconds kWatchdogLimit{20};
    /// An X server that is not held answers at once; one that is held never does.
    static constexpr std::chrono::seconds kAnswerLimit{5};

    /// Returns once the kernel has stopped the window manager, so that it sends nothing more: false when it has not
    /// stopped within the limit, or has exited.
    bool stop()
    {
        {
            const std::lock_guard lock(mutex_);
            kill(pid_, SIGSTOP);
            stopped_ = true;
            stoppedAt_ = std::chrono::steady_clock::now();
        }
        wake_.notify_all();
        const auto limit = std::chrono::steady_clock::now() + kAnswerLimit;
        while (processState(pid_) != 'T' && runs(pid_) && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return processState(pid_) == 'T';
    }

    /// Asks the X server a question without waiting for it beyond the limit: a server held by the stopped window
    /// manager would keep this thread waiting for as long as it is stopped.
    static bool serverAnswers()
    {
        const xcb_get_input_focus_cookie_t question = xcb_get_input_focus(server());
        xcb_flush(server());
        const auto limit = std::chrono::steady_clock::now() + kAnswerLimit;
        for (;;) {
            void* answer = nullptr;
            xcb_generic_error_t* error = nullptr;
            if (xcb_poll_for_reply(server(), question.sequence, &answer, &error) != 0) {
                std::free(answer);
                std::free(error);
                return true;
            }
            if (std::chrono::steady_clock::now() >= limit) {
                xcb_discard_reply(server(), question.sequence);
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    /// Call with `mutex_` held.
    void continueLocked()
    {
        if (std::exchange(stopped_, false))
            kill(pid_, SIGCONT);
    }

    void watch()
    {
        std::unique_lock lock(mutex_);
        while (!ended_) {
            if (!stopped_) {
                wake_.wait(lock, [&] { return ended_ || stopped_; });
            } else if (!wake_.wait_until(lock, stoppedAt_ + kWatchdogLimit, [&] { return ended_ || !stopped_; })) {
                continueLocked();
                rescued_ = true;
            }
        }
    }

    uint32_t sendMarker()
    {
        xcb_client_message_event_t marker{};
        marker.response_type = XCB_CLIENT_MESSAGE;
        marker.format = 32;
        marker.window = window_;
        marker.type = XCB_ATOM_NOTICE;
        marker.data.data32[0] = ++markersSent_;
        xcb_send_event(server(), 0, window_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&marker));
        xcb_flush(server());
        return markersSent_;
    }

    pid_t pid_;
    xcb_window_t window_;
    bool acted_ = false; ///< the window was mapped, and the window manager stopped
    uint32_t markersSent_ = 0;
    uint32_t markersSeen_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopped_ = false; ///< the window manager is stopped, and must be continued
    bool held_ = false;    ///< the kernel stopped it while the server still answered others
    bool rescued_ = false;
    bool ended_ = false;
    std::chrono::steady_clock::time_point stoppedAt_;
    std::thread watchdog_{[this] { watch(); }}; // last, so that it starts on a complete object
};

/// A bare window with a side column of one button, and a panel with one list, in the plain style.
struct PanelBesideWindow
{
    PanelBesideWindow()
    {
        qApp->setStyleSheet({}); // which the window rig leaves behind
        auto* layout = new QHBoxLayout(&window);
        layout->addStretch(1);
        layout->addWidget(column);
        window.resize(600, 400);
        window.show();
        panel.form().add(box);
    }

    QWidget window{nullptr, Qt::FramelessWindowHint};
    QWidget* column = new QWidget;
    QPushButton* button = new QPushButton("Panel", column);
    PanelWindow panel{"Panel", &window};
    QComboBox* box = makeCombo({{"One", 1}, {"Two", 2}});
};

} // namespace

TEST(PopUps, OpenAtTheirBoxAfterEachSwitchOfThemeOrLanguage)
{
    const pid_t windowManagerPid = windowManager();
    WindowRig rig;
    auto& appearance = rig.get<Appearance>();
    const auto expectEveryList = [&](const QString& when) {
        // Opening a panel closes the one before.
        for (const QString panel : {"Stimulus", "Calibrate", "Display", "Markers", "Measure", "Device", "Files"})
            ASSERT_NO_FATAL_FAILURE(expectEveryListAtItsBox(rig, windowManagerPid, panel, when));
    };

    ASSERT_NO_FATAL_FAILURE(expectEveryList("at the start"));
    const QPoint normalPlace = rig.window().mapToGlobal(QPoint());
    rig.window().showMaximized();
    ASSERT_TRUE(waitWhileRuns(windowManagerPid, [&] { return rig.window().isMaximized(); }));
    ASSERT_NO_FATAL_FAILURE(expectEveryList("in the maximised window"));
    appearance.setUiThemeChoice(Theme::Dark);
    ASSERT_NO_FATAL_FAILURE(expectEveryList("in the dark theme"));
    appearance.setUiThemeChoice(Theme::Light);
    ASSERT_NO_FATAL_FAILURE(expectEveryList("in the light theme"));
    appearance.setUiLanguage("zh");
    ASSERT_NO_FATAL_FAILURE(expectEveryList("in Chinese"));
    rig.window().showNormal();
    // Qt drops the maximised state before the window manager has given the window its place back, and the panels are
    // placed beside the window where it stands when they open.
    ASSERT_TRUE(waitWhileRuns(windowManagerPid, [&] {
        return !rig.window().isMaximized() && standsAt(rig.window(), normalPlace);
    })) << whereIs(rig.window(), normalPlace);
    ASSERT_NO_FATAL_FAILURE(expectEveryList("in the restored window"));
}

TEST(PopUps, APanelShownAgainElsewhereOpensItsListsAtTheirBox)
{
    const pid_t windowManagerPid = windowManager();
    PanelBesideWindow rig;
    auto& [window, column, button, panel, box] = rig;
    ASSERT_TRUE(waitWhileRuns(windowManagerPid, [&] { return window.windowHandle()->isExposed(); }));

    for (int round = 0; round < 6; ++round) {
        // Closed and opened again at once, the panel's window is framed anew while its move is still on the way.
        const QPoint to(100 + 40 * round, 50 + 20 * round);
        window.move(to);
        panel.hide();
        panel.popUpBeside(button);
        ASSERT_TRUE(waitWhileRuns(windowManagerPid, [&] { return standsAt(window, to); }))
            << round << ": " << whereIs(window, to);
        const QPoint place = panelPosition(panel.size(), QPoint(onScreen(*column).x(), onScreen(*button).y()),
                                           window.screen()->availableGeometry());
        ASSERT_TRUE(waitWhileRuns(windowManagerPid, [&] { return standsAt(panel, place); }))
            << round << ": " << whereIs(panel, place);
        box->showPopup();
        QWidget& list = *box->view()->window();
        ASSERT_TRUE(waitWhileRuns(windowManagerPid, [&] { return list.isVisible() && mapped(list); })) << round;
        EXPECT_TRUE(opensAt(onScreen(list), onScreen(*box)))
            << round << ": list at " << onScreen(list).x() << "," << onScreen(list).y() << ", box at "
            << onScreen(*box).x() << "," << onScreen(*box).y();
        box->hidePopup();
    }
}

TEST(PopUps, APanelShownAgainOpensItsListsAtTheirBoxBeforeTheWindowManagerConfirmsItsPlace)
{
    const pid_t windowManagerPid = windowManager();
    PanelBesideWindow rig;
    auto& [window, column, button, panel, box] = rig;
    ASSERT_TRUE(waitWhileRuns(windowManagerPid, [&] { return window.windowHandle()->isExposed(); }));
    panel.popUpBeside(button);

    // Moved while hidden and shown again, the panel is framed anew. Whether Qt reads its place from the new frame
    // before the window manager has placed that frame depends on how the processes are scheduled, hence the rounds:
    // without the program setting its belief right, 3 to 13 of 20 checks saw the list open at the screen's corner.
    // A round in which the window manager was not stopped in time checks nothing, and another round takes its place.
    constexpr int kChecks = 20;
    constexpr int kMostRounds = 3 * kChecks;
    int checks = 0;
    int round = 0;
    for (; checks < kChecks && round < kMostRounds; ++round) {
        const QPoint to(100 + 20 * (round % kChecks), 50 + 10 * (round % kChecks));
        window.move(to);
        ASSERT_TRUE(waitWhileRuns(windowManagerPid, [&] { return standsAt(window, to); }))
            << round << ": " << whereIs(window, to);
        panel.hide();
        ASSERT_TRUE(waitWhileRuns(windowManagerPid, [&] { return !mapped(panel); })) << round;
        LateWindowManager windowManager(panel, windowManagerPid);
        panel.popUpBeside(button);
        ASSERT_TRUE(windowManager.stopped()) << round;
        if (!windowManager.holding())
            continue; // stopped while it held the server and let go at once, or not stopped in time
        const QPoint place = panelPosition(panel.size(), QPoint(onScreen(*column).x(), onScreen(*button).y()),
                                           window.screen()->availableGeometry());
        if (!mapped(panel) || onScreen(panel).topLeft() != place)
            continue; // stopped before it placed the frame: the user does not see the panel in place either
        // A click on the shown panel comes after its first paint, and what the program asked of the X server then.
        ASSERT_TRUE(waitUntil([&] { return panel.windowHandle()->isExposed(); }));
        ASSERT_TRUE(windowManager.caughtUp());
        const std::string where = whereIs(panel, place);
        box->showPopup();
        QWidget& list = *box->view()->window();
        ASSERT_TRUE(waitUntil([&] { return list.isVisible() && mapped(list); }));
        if (!windowManager.rescued()) {
            ++checks;
            EXPECT_TRUE(opensAt(onScreen(list), onScreen(*box)))
                << round << ": " << where << "; list at " << onScreen(list).x() << "," << onScreen(list).y()
                << ", box at " << onScreen(*box).x() << "," << onScreen(*box).y();
        }
        box->hidePopup();
        ASSERT_TRUE(waitUntil([&] { return !list.isVisible(); }));
    }
    EXPECT_EQ(checks, kChecks) << "only " << checks << " of " << round << " rounds reached their check";
}
