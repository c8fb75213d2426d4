#include "app/ui/wheel_guard.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>

bool SpinWheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel && event->type() != QEvent::Show)
        return false;
    const bool isCombo = qobject_cast<QComboBox*>(watched) != nullptr;
    if (!isCombo && !qobject_cast<QAbstractSpinBox*>(watched))
        return false;
    auto* control = static_cast<QWidget*>(watched);

    if (event->type() == QEvent::Show) {
        // Qt hands out the focus for a wheel turn before any filter sees the event, so this has to be done ahead.
        if (control->focusPolicy() == Qt::WheelFocus)
            control->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    if (isCombo && control->hasFocus())
        return false;
    event->ignore(); // passes it on to the panel
    return true;
}
