/*
 * Feeds synthetic mouse input directly to a widget, with no real cursor involved.
 */
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

/// Sends a mouse event at a global position, which stays put when the widget moves under it.
inline void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& global, Qt::MouseButton button = Qt::LeftButton)
{
    // As in Qt's own events, a move changes no button but reports the one held, while a release
    // names the button let go and reports none held.
    const Qt::MouseButton changed = type == QEvent::MouseMove ? Qt::NoButton : button;
    const Qt::MouseButton held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(type, widget->mapFromGlobal(global), global, changed, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void drag(QWidget* widget, const QPoint& by, Qt::MouseButton button = Qt::LeftButton)
{
    // Five pixels in from the corner, so the press lands inside the widget.
    const QPoint from = widget->mapToGlobal(QPoint(5, 5));
    sendMouse(widget, QEvent::MouseButtonPress, from, button);
    sendMouse(widget, QEvent::MouseMove, from + by, button);
    sendMouse(widget, QEvent::MouseButtonRelease, from + by, button);
}
