#pragma once

#include <QObject>

/// An application-wide event filter that keeps the wheel from changing settings by accident: it never turns a spin
/// box, nor a combo box without focus, and gives neither the focus. The panel under them scrolls instead.
class SpinWheelGuard : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
