#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class QLabel;
class QMouseEvent;
class QSizeGrip;
class QSlider;
class QToolButton;

/// A read-out panel under a slim bar. It can be torn off into a translucent window above the charts and docked again.
/// A floating host has no parent: dock it before its window goes, and retranslate it by itself.
class PanelHost : public QWidget
{
    Q_OBJECT

public:
    /// The title is English and follows the language. `content` may be null.
    PanelHost(const QString& title, QWidget* content, QWidget* parent = nullptr);

    void setTitle(const QString& title);

    /// Offers the button that hides the panel.
    void setClosable(bool on);

    /// Offers, while docked, the button that asks for the whole read-out area.
    void setExpandable(bool on);
    void setExpanded(bool on);

    /// The widget over whose lower left corner the panel first floats.
    void setAnchor(QWidget* anchor);

    /// Of the floating panel's background, in percent from 0 to 90.
    int transparency() const;
    void setTransparency(int percent);

    bool isFloating() const { return floating_; }
    void setFloating(bool on);

    /// Where the panel floats or last floated; the width is -1 before it ever has.
    QPoint floatingPosition() const { return floatPos_; }
    int floatingWidth() const { return floatWidth_; }

    /// A width that is not positive keeps the present one.
    void setFloatingGeometry(const QPoint& pos, int width);

    /// For a hosted text view: its background while docked and its text while floating.
    void setColors(const QColor& background, const QColor& text);

    /// Follows a change of theme.
    void restyle();

signals:
    /// The user has hidden the panel.
    void closed();
    void floatingChanged(bool on);
    void expandRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildBar();
    void tearOff();
    void chooseFirstGeometry();
    void dock();
    void syncBar();
    void dragTo(const QPoint& cursor);

    QWidget* bar_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* sliderLabel_ = nullptr;
    QSlider* slider_ = nullptr;
    QToolButton* hideButton_ = nullptr;
    QToolButton* expandButton_ = nullptr;
    QToolButton* floatButton_ = nullptr;
    QSizeGrip* grip_ = nullptr;
    bool expandable_ = false;
    QColor panelBackground_;
    QColor panelText_;

    bool floating_ = false;
    QPointer<QWidget> anchor_;
    QPoint floatPos_;
    int floatWidth_ = -1;
    int savedMinHeight_ = 0;

    QPointer<QWidget> dockParent_;
    int dockIndex_ = -1;
    QPointer<QWidget> placeholder_; ///< hidden; keeps the panel's place in a splitter while it floats

    bool dragging_ = false;
    QPoint pressPos_;
    QPoint startPos_;
};
