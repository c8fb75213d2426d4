/*
 * Keeps a window's place from one session to the next. Restoring reads the stored rectangle and
 * maximised flag, fits the rectangle to the present screens and sets it; saving writes both back.
 * In between, an event filter restarts a timer at a move or resize, and when that fires the
 * geometry is noted in normalGeometry_, unless the window fills the screen. This note is what
 * sessionGeometry() returns, and what is saved, while the window is maximised or full screen.
 */
#include "app/storage/window_placement.h"

#include "app/storage/session_log.h"
#include "core/settings/settings_store.h"
#include "core/settings/store_keys.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

constexpr QSize kLeastDefaultSize(900, 600);
constexpr int kScreenSlackPx = 16;
constexpr int kFarthestPx = 32767; ///< the reach of a window system's coordinates

bool isUsable(const QRect& rect)
{
    return rect.width() > 200 && rect.height() > 150;
}

// Tolerates 16 px of shortfall or offset: for an area of 1920 × 1040 at the origin, 1936 × 1056 at
// -8,-8 counts as covering, and so does 1904 × 1024 at 16,16.
bool covers(const QRect& rect, const QRect& available)
{
    return rect.width() >= available.width() - kScreenSlackPx && rect.height() >= available.height() - kScreenSlackPx &&
           rect.marginsAdded(QMargins(kScreenSlackPx, kScreenSlackPx, kScreenSlackPx, kScreenSlackPx))
               .contains(available);
}

qint64 overlapArea(const QRect& a, const QRect& b)
{
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

/// The square of the shortest distance between the two, 0 where they touch or overlap.
qint64 gapSquared(const QRect& a, const QRect& b)
{
    const auto gap = [](qint64 firstStart, qint64 firstEnd, qint64 secondStart, qint64 secondEnd) {
        // The ends are exclusive, so touching rectangles give 0. Spans 0 to 100 and 150 to 250
        // give 50 in either order.
        return std::max({qint64(0), secondStart - firstEnd, firstStart - secondEnd});
    };
    const qint64 dx = gap(a.x(), qint64(a.x()) + a.width(), b.x(), qint64(b.x()) + b.width());
    const qint64 dy = gap(a.y(), qint64(a.y()) + a.height(), b.y(), qint64(b.y()) + b.height());
    return dx * dx + dy * dy;
}

QList<QRect> availableAreas()
{
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

/// `least` is the size below which the window's content keeps it.
QRect chooseRect(const QStringList& stored, bool maximized, const QRect& available, const QSize& least)
{
    // Text that is no number reads as 0, which as a width or height fails isUsable() and leads to
    // the default. The clamp keeps later sums of edges and sizes far from int overflow.
    const auto part = [&](int index) { return std::clamp(stored[index].toInt(), -kFarthestPx, kFarthestPx); };
    const QRect rect(part(0), part(1), part(2), part(3));
    // As the normal geometry, such a rectangle would leave the window just as large when it is no
    // longer maximised. Without the maximised flag it is accepted and only fitted to the screens.
    if (maximized && covers(rect, available)) {
        appendSessionLog(
            QString("restore: ignoring full-screen window/rect %1 from an older build, using the default window size")
                .arg(stored.join(',')));
        return defaultWindowRect(available);
    }
    if (!isUsable(rect))
        return defaultWindowRect(available);
    // Placed at the size that the window will take.
    return placeOnScreen({rect.topLeft(), rect.size().expandedTo(least)}, availableAreas());
}

} // namespace

QRect defaultWindowRect(const QRect& available)
{
    const QSize size = QSize(available.width() * 2 / 3, available.height() * 2 / 3).expandedTo(kLeastDefaultSize);
    return {available.center() - QPoint(size.width() / 2, size.height() / 2), size};
}

QRect placeOnScreen(const QRect& rect, const QList<QRect>& available)
{
    if (available.isEmpty())
        return rect;
    // Pairs compare by their first part, so the negated overlap puts the largest one first. The
    // distance decides between equal overlaps, as when the rectangle lies off all screens and each
    // gives 0.
    const QRect& area = *std::ranges::min_element(available, {}, [&](const QRect& screen) {
        return std::pair(-overlapArea(rect, screen), gapSquared(rect, screen));
    });
    // Cut before placing: with a size larger than the area, the upper limit of the clamps below
    // would fall under the lower one, which std::clamp does not allow. A window 800 wide at x 1800
    // moves to 1120 on a screen from 0 to 1920.
    const QSize size = rect.size().boundedTo(area.size());
    const int x = std::clamp(rect.x(), area.x(), area.x() + area.width() - size.width());
    const int y = std::clamp(rect.y(), area.y(), area.y() + area.height() - size.height());
    return {QPoint(x, y), size};
}

QString rectText(const QRect& rect)
{
    return QString("%1,%2,%3,%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

WindowPlacement::WindowPlacement(SettingsStore& store, QWidget* window)
    : store_(store)
    , window_(window)
{
    // From the event loop, when the window's state has caught up: a resize that ends maximised is not remembered.
    geometryMemo_.setSingleShot(true);
    connect(&geometryMemo_, &QTimer::timeout, this, &WindowPlacement::rememberNormalGeometry);
    window->installEventFilter(this);
}

void WindowPlacement::restoreWindowGeometry()
{
    const QRect available = window_->screen()->availableGeometry();
    const bool maximized = store_.value(storeKey::kWindowMaximized).toBool();
    const QStringList stored = store_.value(storeKey::kWindowRect).toString().split(',');

    if (stored.size() == 4)
        window_->setGeometry(
            chooseRect(stored, maximized, available, window_->minimumSizeHint().expandedTo(window_->minimumSize())));
    else if (!window_->restoreGeometry(store_.value(storeKey::kWindowGeometry).toByteArray()))
        window_->setGeometry(defaultWindowRect(available));
    // restoreGeometry() can bring back a maximised state of its own. It is cleared so that the
    // geometry read next is the normal one, and the stored flag alone then decides about
    // maximising.
    window_->setWindowState(Qt::WindowNoState);
    normalGeometry_ = window_->geometry();
    if (maximized)
        window_->setWindowState(Qt::WindowMaximized);
}

void WindowPlacement::saveWindowGeometry()
{
    store_.setValue(storeKey::kWindowGeometry, window_->saveGeometry());
    store_.setValue(storeKey::kWindowRect, rectText(sessionGeometry()));
    store_.setValue(storeKey::kWindowMaximized, window_->isMaximized());
}

QRect WindowPlacement::sessionGeometry() const
{
    return fillsScreen() ? normalGeometry_ : window_->geometry();
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        geometryMemo_.start();
        emit changed();
    }
    return QObject::eventFilter(watched, event);
}

bool WindowPlacement::fillsScreen() const
{
    return window_->isMaximized() || window_->isFullScreen();
}

void WindowPlacement::rememberNormalGeometry()
{
    if (window_->isVisible() && !fillsScreen() && isUsable(window_->geometry()))
        normalGeometry_ = window_->geometry();
}
