#include "app/ui/panel_window.h"

#include "app/ui/translate.h"
#include "app/ui/window_chrome.h"

#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

#include <xcb/xcb.h>

namespace {

constexpr QSize kInitialSize(400, 560);
constexpr int kColumnGapPx = 6;

template <typename Reply>
auto owned(Reply* reply)
{
    return std::unique_ptr<Reply, void (*)(void*)>(reply, std::free);
}

/// Where the X server shows the window, in native pixels of the root window.
std::optional<QRect> shownGeometry(xcb_connection_t* server, xcb_window_t window)
{
    const auto geometry = owned(xcb_get_geometry_reply(server, xcb_get_geometry(server, window), nullptr));
    if (!geometry)
        return std::nullopt;
    const auto origin = owned(xcb_translate_coordinates_reply(
        server, xcb_translate_coordinates(server, window, geometry->root, 0, 0), nullptr));
    if (!origin)
        return std::nullopt;
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

/// Tells the window's own client where the window stands, as a window manager does after moving its frame. Qt takes
/// such a notice, unlike one that the X server makes, at its word.
void announceGeometry(xcb_connection_t* server, xcb_window_t window, const QRect& geometry)
{
    xcb_configure_notify_event_t notice{};
    notice.response_type = XCB_CONFIGURE_NOTIFY;
    notice.event = window;
    notice.window = window;
    notice.above_sibling = XCB_NONE;
    notice.x = static_cast<int16_t>(geometry.x());
    notice.y = static_cast<int16_t>(geometry.y());
    notice.width = static_cast<uint16_t>(geometry.width());
    notice.height = static_cast<uint16_t>(geometry.height());
    xcb_send_event(server, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&notice));
}

/// Brings Qt's belief of where a shown top-level window stands to where the X server shows it. A window manager that
/// frames a window anew may let Qt read the place from a frame that is not yet placed (the screen's corner) and confirm
/// the true place only later, and pop-ups are placed from the belief. Nothing is ever invented: only the server's
/// answer is passed on, and it is asked again after each notice, so that a notice of the window manager about a move
/// in between cannot be overtaken by a stale one.
void alignBeliefWithServer(QWindow& window)
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11 || !x11->connection())
        return;
    xcb_connection_t* server = x11->connection();
    const auto id = static_cast<xcb_window_t>(window.winId());
    const qreal ratio = window.devicePixelRatio();
    constexpr int kMaxNotices = 4; // a window manager that keeps moving the window sends its own notices
    std::optional<QRect> announced;
    for (int notice = 0; notice < kMaxNotices; ++notice) {
        const std::optional<QRect> shown = shownGeometry(server, id);
        if (!shown || shown == announced)
            break;
        const QPoint believed = (QPointF(window.geometry().topLeft()) * ratio).toPoint();
        if (!announced && shown->topLeft() == believed)
            break;
        announceGeometry(server, id, *shown);
        announced = shown;
    }
    xcb_flush(server);
}

} // namespace

QPoint panelPosition(const QSize& panel, const QPoint& anchor, const QRect& available)
{
    const int x = anchor.x() - panel.width() - kColumnGapPx;
    const int y = std::min(anchor.y(), available.bottom() - panel.height());
    return {std::max(x, available.left()), std::max(y, available.top())};
}

PanelWindow::PanelWindow(const QString& englishTitle, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool)
    , englishTitle_(englishTitle)
    , content_(new QVBoxLayout(new QWidget))
{
    setTranslatedTitle(this, englishTitle);
    resize(kInitialSize);
    content_->setContentsMargins(4, 4, 4, 4);
    content_->setSpacing(4);

    auto* scrollArea = new QScrollArea;
    scrollArea->setWidgetResizable(true);
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setWidget(content_->parentWidget());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrollArea);
    installWindowChrome(this);
}

void PanelWindow::popUpBeside(const QWidget* button)
{
    const QPoint anchor(button->parentWidget()->mapToGlobal(QPoint()).x(), button->mapToGlobal(QPoint()).y());
    const QPoint place = panelPosition(size(), anchor, button->screen()->availableGeometry());
    move(place);
    show();
    // A window manager frames a window anew each time it is shown. Where the panel was moved or resized while
    // hidden, Qt may take its place from that new frame before the frame stands where it belongs, and so believe the
    // panel to be at the screen's corner: every pop-up of the panel would then open that far from its control. Asking
    // for the place once more, of the shown window, makes the window manager answer with where the panel really is.
    windowHandle()->setFramePosition(place);
    // Until the window manager answers, which on a busy machine takes a while, Qt may still believe the panel at the
    // corner of its new frame although the user sees it in place. Set that right as soon as the panel shows.
    placePending_ = true;
    windowHandle()->installEventFilter(this);
}

bool PanelWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (placePending_ && watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        placePending_ = false;
        alignBeliefWithServer(*windowHandle());
    }
    return QWidget::eventFilter(watched, event);
}

void PanelWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A window manager hides the tool windows of a minimised window itself, and shows them again with it.
    if (!event->spontaneous())
        emit hidden();
}

void PanelWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Cancel))
        close();
    else
        QWidget::keyPressEvent(event);
}
