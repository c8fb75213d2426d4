/*
 * Logs where something was saved and shows the same message in a label on the topmost parent
 * window. The label is created on first use and found again by its object name, so a second save
 * replaces the text and restarts the countdown instead of stacking another label.
 */
#include "app/ui/saved_toast.h"

#include "app/ui/literal_text.h"
#include "core/base/log.h"

#include <QDir>
#include <QLabel>
#include <QTimer>

namespace {

constexpr char kToastName[] = "savedToast";
constexpr int kToastMs = 3500;
constexpr int kRightInsetPx = 20;
constexpr int kBottomInsetPx = 28;

QLabel* toastOf(QWidget* window)
{
    if (auto* toast = window->findChild<QLabel*>(kToastName, Qt::FindDirectChildrenOnly))
        return toast;
    auto* toast = new QLabel(window);
    toast->setObjectName(kToastName);
    toast->setAttribute(Qt::WA_TransparentForMouseEvents);
    toast->setStyleSheet("QLabel#savedToast { background: rgba(20,20,24,210); color: white; border-radius: 5px; "
                         "padding: 8px 12px; }");
    // As the label's child, the timer is deleted with it, and showSavedToast() finds it there.
    auto* timer = new QTimer(toast);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, toast, &QWidget::hide);
    return toast;
}

} // namespace

void showSavedToast(QWidget* origin, const QString& path)
{
    const QString message = QString("Saved to %1").arg(QDir::toNativeSeparators(path));
    logMessage(LogLevel::Info, message);

    QWidget* window = origin;
    while (window->parentWidget())
        window = window->parentWidget();
    QLabel* toast = toastOf(window);
    setLiteralText(toast, message);
    toast->adjustSize();
    // Needs the size from adjustSize(). In a 1000 by 700 window, a 300 by 40 label lands at 680,
    // 632.
    toast->move(window->width() - toast->width() - kRightInsetPx, window->height() - toast->height() - kBottomInsetPx);
    toast->show();
    toast->raise();
    toast->findChild<QTimer*>()->start(kToastMs);
}
