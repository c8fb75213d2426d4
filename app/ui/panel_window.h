#pragma once

#include "app/ui/panel_form.h"

#include <QWidget>

/// Where a panel of this size opens: left of the side column, level with its button, and on the screen.
/// `anchor` is the column's left edge and the button's top edge, in global coordinates like `available`.
QPoint panelPosition(const QSize& panel, const QPoint& anchor, const QRect& available);

/// A small frameless tool window with a title bar and a scrolling form, hidden until it is popped up. Derive a panel
/// from it, or fill `form()` from outside. It is deliberately no QDialog, in which Enter in a field presses a button.
class PanelWindow : public QWidget
{
    Q_OBJECT

public:
    PanelWindow(const QString& englishTitle, QWidget* mainWindow);

    const QString& englishTitle() const { return englishTitle_; }
    PanelForm form() const { return PanelForm(content_); }

    /// Shows the panel beside `button`, which stands in the side column.
    void popUpBeside(const QWidget* button);

signals:
    /// Closed by Esc, by its ✕ or by the program. A window manager's hiding it along with a minimised window does
    /// not count.
    void hidden();

protected:
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString englishTitle_;
    QVBoxLayout* content_;
    /// Shown again and not yet checked against where the X server shows it.
    bool placePending_ = false;
};
