#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QTimer>

class SettingsStore;

/// Two thirds of the screen's `available` area but at least 900 × 600, in its middle.
QRect defaultWindowRect(const QRect& available);

/// `rect` moved wholly onto the nearest of the screens' `available` areas, and cut down only where it does not fit:
/// the one it overlaps most, or else the one closest to it. Unchanged when there is no screen.
QRect placeOnScreen(const QRect& rect, const QList<QRect>& available);

/// "x,y,width,height"
QString rectText(const QRect& rect);

/// Stores and restores where the window stands, and knows its normal place also while it is maximised.
class WindowPlacement : public QObject
{
    Q_OBJECT

public:
    WindowPlacement(SettingsStore& store, QWidget* window);

    /// Call it before the window is first shown.
    void restoreWindowGeometry();
    void saveWindowGeometry();

    /// The window's geometry, or the one that it returns to when it leaves the maximised state.
    QRect sessionGeometry() const;

signals:
    /// The window has been moved or resized.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool fillsScreen() const;
    void rememberNormalGeometry();

    SettingsStore& store_;
    QWidget* window_;
    QRect normalGeometry_;
    QTimer geometryMemo_;
};
