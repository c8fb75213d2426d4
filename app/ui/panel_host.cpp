/*
 * Moves a panel between a place in its parent's layout and a frameless window of its own. Buttons,
 * double clicks, drags and callers all go through setFloating, which runs tearOff or dock and then
 * reports the change. tearOff records the parent and the place in it for dock to use, so the two
 * must stay in step. floating_ is the shared switch: it decides which controls syncBar shows,
 * whether paintEvent draws a background and whether moves and resizes are remembered.
 */
#include "app/ui/panel_host.h"

#include "app/ui/compositor.h"
#include "app/ui/controls.h"
#include "app/ui/glyphs.h"
#include "app/ui/panel_host_style.h"
#include "app/ui/theme.h"
#include "app/ui/translate.h"
#include "app/ui/window_chrome.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSizeGrip>
#include <QSlider>
#include <QSplitter>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int kBarHeightPx = 22;
constexpr int kTearOffDistancePx = 24;
constexpr int kMinFloatHeightPx = 90;
constexpr int kMinFloatWidthPx = 200;
constexpr int kMinAnchoredWidthPx = 360;
constexpr int kUnanchoredWidthPx = 400;
constexpr int kAnchorInsetPx = 10;

QSlider* makeTransparencySlider()
{
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName("panelBarSlider");
    slider->setRange(0, 90);
    slider->setSingleStep(5);
    slider->setPageStep(10);
    slider->setValue(80);
    slider->setFixedWidth(86);
    setTranslatedToolTip(slider, "Background transparency of the floating panel");
    return slider;
}

QVBoxLayout* columnOf(const QWidget* widget)
{
    return widget ? qobject_cast<QVBoxLayout*>(widget->layout()) : nullptr;
}

} // namespace

PanelHost::PanelHost(const QString& title, QWidget* content, QWidget* parent)
    : QWidget(parent)
{
    // The rest of the constructor uses the bar's controls, so they must exist first.
    buildBar();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar_);
    if (content)
        layout->addWidget(content, 1);

    grip_ = addSizeGrip(this, 14, 2);
    grip_->setObjectName("panelGrip");
    setTranslatedToolTip(grip_, "Drag to resize");

    connect(floatButton_, &QToolButton::clicked, this, [this] { setFloating(!floating_); });
    connect(expandButton_, &QToolButton::clicked, this, &PanelHost::expandRequested);
    // The transparency is read from the slider at each paint, so a repaint is enough.
    connect(slider_, &QSlider::valueChanged, this, [this] { update(); });
    connect(hideButton_, &QToolButton::clicked, this, [this] {
        hide();
        emit closed();
    });

    setTitle(title);
    setClosable(false);
    setExpanded(false);
    syncBar();
    restyle();
}

void PanelHost::buildBar()
{
    titleLabel_ = makeLabel();
    titleLabel_->setObjectName("panelBarTitle");
    sliderLabel_ = makeLabel("Transparency");
    sliderLabel_->setObjectName("panelBarLabel");
    slider_ = makeTransparencySlider();
    hideButton_ = makeToolButton("panelBarBtn", "✕", "Hide this panel");
    expandButton_ = makeToolButton("panelBarBtn", "▣");
    floatButton_ = makeToolButton("panelBarBtn", {});
    setGlyph(floatButton_, Glyph::Float);

    bar_ = new QWidget(this);
    bar_->setObjectName("panelBar");
    bar_->setFixedHeight(kBarHeightPx);
    bar_->setCursor(Qt::OpenHandCursor);
    auto* layout = new QHBoxLayout(bar_);
    layout->setContentsMargins(6, 0, 4, 0);
    layout->setSpacing(4);
    layout->addWidget(titleLabel_, 1);
    for (QWidget* control : QWidgetList{sliderLabel_, slider_, hideButton_, expandButton_, floatButton_}) {
        control->setCursor(Qt::ArrowCursor);
        layout->addWidget(control);
    }
    // The title label lies over part of the bar and gets the mouse events there first, so both are
    // watched. The other controls are not, and keep their own clicks.
    bar_->installEventFilter(this);
    titleLabel_->installEventFilter(this);
}

void PanelHost::setTitle(const QString& title)
{
    setTranslatedText(titleLabel_, title);
    setTranslatedTitle(this, title);
}

void PanelHost::setClosable(bool on)
{
    hideButton_->setVisible(on);
}

void PanelHost::setExpandable(bool on)
{
    expandable_ = on;
    syncBar();
}

void PanelHost::setExpanded(bool on)
{
    setTranslatedToolTip(expandButton_, on ? "Restore the readout split" : "Fill the readout area");
}

void PanelHost::setAnchor(QWidget* anchor)
{
    anchor_ = anchor;
}

int PanelHost::transparency() const
{
    return slider_->value();
}

void PanelHost::setTransparency(int percent)
{
    slider_->setValue(percent);
}

// While docked, the values are only stored for the next tear-off. A width of 150 is raised to 200.
void PanelHost::setFloatingGeometry(const QPoint& pos, int width)
{
    floatPos_ = pos;
    if (width > 0)
        floatWidth_ = std::max(width, kMinFloatWidthPx);
    if (floating_) {
        resize(floatWidth_, height());
        move(pos);
    }
}

void PanelHost::setColors(const QColor& background, const QColor& text)
{
    panelBackground_ = background;
    panelText_ = text;
    restyle();
}

void PanelHost::restyle()
{
    stylePanelHost(this, floating_, panelBackground_, panelText_);
    update();
}

void PanelHost::setFloating(bool on)
{
    if (on == floating_)
        return;
    if (on)
        tearOff();
    else
        dock();
    // Sent last, so receivers find the panel already in its new state.
    emit floatingChanged(on);
}

void PanelHost::tearOff()
{
    // Must be saved first, since replaceWidget and setParent both take the parent away.
    dockParent_ = parentWidget();
    if (auto* splitter = qobject_cast<QSplitter*>(dockParent_)) {
        placeholder_ = new QWidget;
        splitter->replaceWidget(splitter->indexOf(this), placeholder_);
        placeholder_->hide();
    } else if (const QVBoxLayout* column = columnOf(dockParent_)) {
        dockIndex_ = column->indexOf(this);
    }
    setParent(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Set before syncBar, restyle and setFloatingGeometry, which act on it.
    floating_ = true;

    savedMinHeight_ = minimumHeight();
    setFixedHeight(std::max(minimumSizeHint().height(), kMinFloatHeightPx));
    if (floatWidth_ <= 0)
        chooseFirstGeometry();
    syncBar();
    restyle();
    setFloatingGeometry(floatPos_, floatWidth_);
    show();
    raise();
}

// Needs the fixed height set already, as it enters the position. Over an anchor of 1000 by 600, a
// panel 120 high with a small size hint becomes 500 wide and sits at (10, 470) within the anchor.
// With no anchor and no former parent, only the width is chosen.
void PanelHost::chooseFirstGeometry()
{
    const QWidget* anchor = anchor_ ? anchor_ : dockParent_;
    if (!anchor) {
        floatWidth_ = std::max(minimumSizeHint().width(), kUnanchoredWidthPx);
        return;
    }
    floatWidth_ = std::max({anchor->width() / 2, minimumSizeHint().width(), kMinAnchoredWidthPx});
    floatPos_ = anchor->mapToGlobal(QPoint(kAnchorInsetPx, anchor->height() - height() - kAnchorInsetPx));
}

void PanelHost::dock()
{
    // Cleared first, so that the moves and resizes of docking don't overwrite the remembered
    // floating geometry.
    floating_ = false;
    hide();
    setMaximumHeight(QWIDGETSIZE_MAX);
    setMinimumHeight(savedMinHeight_);
    setWindowFlags(Qt::Widget);
    setAttribute(Qt::WA_TranslucentBackground, false);

    if (auto* splitter = qobject_cast<QSplitter*>(dockParent_)) {
        // replaceWidget leaves the placeholder without a parent, so it has to be deleted here.
        splitter->replaceWidget(splitter->indexOf(placeholder_), this);
        delete placeholder_;
    } else if (QVBoxLayout* column = columnOf(dockParent_)) {
        // The column may have lost items meanwhile: with index 3 and only 2 items left, -1 appends
        // the panel.
        column->insertWidget(dockIndex_ <= column->count() ? dockIndex_ : -1, this);
    } else {
        setParent(dockParent_);
    }
    syncBar();
    restyle();
    show();
}

void PanelHost::syncBar()
{
    sliderLabel_->setVisible(floating_);
    slider_->setVisible(floating_);
    grip_->setVisible(floating_);
    expandButton_->setVisible(expandable_ && !floating_);
    setTranslatedToolTip(floatButton_, floating_ ? "Dock this panel back below the charts"
                                                 : "Float this panel (drag the title bar too)");
}

// Swallows the mouse events it uses and lets the others go on to the widget. A double click comes
// in place of a second press, so it starts no drag.
bool PanelHost::eventFilter(QObject* watched, QEvent* event)
{
    const auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse)
        return QWidget::eventFilter(watched, event);
    // Screen coordinates, because the bar moves along with a dragged window and positions relative
    // to it would shift.
    const QPoint cursor = mouse->globalPosition().toPoint();

    if (event->type() == QEvent::MouseButtonDblClick) {
        setFloating(!floating_);
    } else if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        dragging_ = true;
        pressPos_ = cursor;
        startPos_ = pos();
        bar_->setCursor(Qt::ClosedHandCursor);
    } else if (event->type() == QEvent::MouseButtonRelease && dragging_) {
        dragging_ = false;
        bar_->setCursor(Qt::OpenHandCursor);
    } else if (event->type() == QEvent::MouseMove && dragging_) {
        dragTo(cursor);
    } else {
        return false;
    }
    return true;
}

// A docked panel comes loose once the cursor is more than 24 px away along one axis: (25, 0) is
// enough, (24, 24) is not. The drag then starts afresh with the bar centred under the cursor, so a
// panel 500 wide lands 250 to its left and 11 above.
void PanelHost::dragTo(const QPoint& cursor)
{
    const QPoint moved = cursor - pressPos_;
    if (floating_) {
        move(startPos_ + moved);
    } else if (std::max(std::abs(moved.x()), std::abs(moved.y())) > kTearOffDistancePx) {
        setFloating(true);
        pressPos_ = cursor;
        startPos_ = cursor - QPoint(width() / 2, kBarHeightPx / 2);
        move(startPos_);
    }
}

/// The window manager can close any floating panel, also one that nothing could show again. That one goes back to its
/// place, once its window has finished closing.
void PanelHost::closeEvent(QCloseEvent*)
{
    // isHidden() gives what setClosable chose, even while the panel itself is off screen.
    if (hideButton_->isHidden())
        QMetaObject::invokeMethod(
            this, [this] { setFloating(false); }, Qt::QueuedConnection);
    else
        emit closed();
}

void PanelHost::paintEvent(QPaintEvent*)
{
    if (!floating_)
        return;
    QColor fill = themePalette().windowBg;
    // At 80 percent the fill gets alpha 51 and the outline 141, so the edge stays visible on a
    // faint panel.
    fill.setAlpha(qRound((100 - transparency()) * 255.0 / 100));
    QColor outline = themePalette().frame;
    outline.setAlpha(std::min(fill.alpha() + 90, 255));

    QPainter painter(this);
    // Where the window can't show what is behind it, an opaque base lies under the rounded shape
    // and its corners.
    if (!windowsCanBeTranslucent())
        painter.fillRect(rect(), themePalette().windowBg);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(outline);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 6, 6);
}

// While docked, pos() is relative to the parent and must not replace the screen position kept for
// the next tear-off.
void PanelHost::moveEvent(QMoveEvent*)
{
    if (floating_)
        floatPos_ = pos();
}

// Likewise only a floating width is kept, so a resize by the grip survives docking.
void PanelHost::resizeEvent(QResizeEvent*)
{
    if (floating_)
        floatWidth_ = width();
}
