/*
 * Builds the title bar, frame and size grip of a frameless window out of ordinary child widgets.
 * Two event filters do the work: `WindowDragger` sits on a handle and moves the window, and
 * `Follower` sits on the window and puts an overlay back in place when the window changes. Each
 * filter is a child of the widget it serves, so nobody has to keep or delete it.
 * `installWindowChrome` puts the pieces together for a dialog that already has its layout.
 */
#include "app/ui/window_chrome.h"

#include "app/ui/controls.h"
#include "app/ui/literal_text.h"
#include "app/ui/theme.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSizeGrip>
#include <QToolButton>

#include <functional>
#include <optional>

namespace {

constexpr int kTitleBarHeightPx = 26;
constexpr int kDialogFrameLines = 2;
constexpr int kDialogGripPx = 16;

class WindowDragger : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* handle, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Global coordinates are needed, because the handle moves along with the window and local
        // ones would shift during the drag.
        const QPoint cursor = mouse->globalPosition().toPoint();
        QWidget* window = static_cast<QWidget*>(handle)->window();

        if (type == QEvent::MouseMove) {
            if (!offset_ || !mouse->buttons().testFlag(Qt::LeftButton))
                return false;
            // If the cursor went down at (500, 300) on a window at (420, 280), the offset is (80,
            // 20). Moving the cursor to (510, 305) then puts the window at (430, 285).
            window->move(cursor - *offset_);
            return true;
        }
        // Every press and release ends the drag under way, and only a left press on a window that
        // is not maximised starts one. Presses and releases are consumed either way.
        offset_.reset();
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && !window->isMaximized())
            offset_ = cursor - window->frameGeometry().topLeft();
        return true;
    }

private:
    std::optional<QPoint> offset_; ///< of the cursor in the window, while dragging
};

/// Places a widget that is in no layout: now, and whenever its parent is shown, resized or changes state.
class Follower : public QObject
{
public:
    Follower(QWidget* widget, std::function<void()> place)
        : QObject(widget)
        , place_(std::move(place))
    {
        // `widget` must already have its parent. The filter stays on that parent and does not
        // follow a later reparenting.
        widget->parentWidget()->installEventFilter(this);
        place_();
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show || type == QEvent::Resize || type == QEvent::WindowStateChange)
            place_();
        // The parent still has to handle its own event, so nothing is consumed.
        return false;
    }

private:
    std::function<void()> place_;
};

class FrameOverlay : public QWidget
{
public:
    FrameOverlay(QWidget* window, int thickness)
        : QWidget(window)
        , thickness_(thickness)
    {
        setObjectName("windowFrame");
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setStyleSheet("background: transparent; border: none;");
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (width() <= 1 || height() <= 1)
            return;
        QPainter painter(this);
        painter.setPen(themePalette().frame);
        // A one-pixel pen draws a rectangle one pixel wider than its width argument, hence the -1.
        // On a widget 100 wide, inset 0 covers columns 0 to 99 and inset 1 covers 1 to 98.
        for (int inset = 0; inset < thickness_; ++inset)
            painter.drawRect(inset, inset, width() - 1 - 2 * inset, height() - 1 - 2 * inset);
    }

private:
    int thickness_;
};

QWidget* makeTitleBar(QWidget* window)
{
    QLabel* title = makeLabel();
    title->setObjectName("panelTitleBar");
    setLiteralText(title, window->windowTitle());
    // With the label as context, the connection ends when the label is deleted.
    QObject::connect(window, &QWidget::windowTitleChanged, title,
                     [title](const QString& text) { setLiteralText(title, text); });

    QToolButton* close = makeToolButton("panelTitleClose", "✕", "Close");
    close->setFocusPolicy(Qt::NoFocus); // else it has the focus first, and Space closes the window
    QObject::connect(close, &QToolButton::clicked, window, &QWidget::close);

    auto* bar = new QWidget;
    // Bar and label share this object name, so a style rule for it applies to both.
    bar->setObjectName("panelTitleBar");
    bar->setFixedHeight(kTitleBarHeightPx);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(8, 0, 4, 0);
    layout->setSpacing(4);
    layout->addWidget(title, 1);
    layout->addWidget(close);
    makeDragHandle(bar);
    return bar;
}

} // namespace

void makeDragHandle(QWidget* handle)
{
    handle->installEventFilter(new WindowDragger(handle));
}

QWidget* addWindowFrame(QWidget* window, int thickness)
{
    auto* frame = new FrameOverlay(window, thickness);
    new Follower(frame, [frame, window] {
        frame->setGeometry(window->rect());
        // Called again on each change of window state, so the frame returns when the window is
        // restored.
        frame->setVisible(!window->isMaximized() && !window->isFullScreen());
        frame->raise();
    });
    return frame;
}

QSizeGrip* addSizeGrip(QWidget* window, int size, int margin)
{
    auto* grip = new QSizeGrip(window);
    grip->setFixedSize(size, size);
    // With size 16 and margin 1 the inset is 17, so in a window of 400 by 300 the grip sits at
    // (383, 283).
    new Follower(grip, [grip, window, inset = size + margin] {
        grip->move(window->width() - inset, window->height() - inset);
        grip->raise();
    });
    return grip;
}

void installWindowChrome(QWidget* dialog)
{
    if (!dialog)
        return;
    // Changing window flags hides a widget that is already visible, so call this before the dialog
    // is shown.
    dialog->setWindowFlag(Qt::FramelessWindowHint);
    // Set ahead of the style sheet, so that rules which select on the property see it when the
    // sheet is applied.
    dialog->setProperty(kChromeProperty, true);
    dialog->setStyleSheet(qApp->styleSheet());

    auto* layout = qobject_cast<QVBoxLayout*>(dialog->layout());
    if (layout) {
        const QMargins margins = layout->contentsMargins();
        layout->setContentsMargins(margins.left(), 0, margins.right(), 0);
    } else {
        layout = new QVBoxLayout(dialog);
        layout->setContentsMargins(1, 0, 1, 1);
    }
    layout->setSpacing(0);
    layout->insertWidget(0, makeTitleBar(dialog));
    // Frame and grip both raise themselves. Whichever ends on top, the grip can be used, as the
    // frame lets the mouse through.
    addWindowFrame(dialog, kDialogFrameLines);
    addSizeGrip(dialog, kDialogGripPx, 1);
}
