#include "app/ui/panel_window.h"

#include "app/ui/translate.h"
#include "app/ui/window_chrome.h"

#include <QKeyEvent>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

constexpr QSize kInitialSize(400, 560);
constexpr int kColumnGapPx = 6;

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
}

void PanelWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Cancel))
        close();
    else
        QWidget::keyPressEvent(event);
}
