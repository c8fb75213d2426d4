#pragma once

#include <QColor>
#include <QPushButton>

/// A button that shows a colour and asks for another one when pressed.
class ColorButton : public QPushButton
{
    Q_OBJECT

public:
    explicit ColorButton(int widthPx, QWidget* parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor& color);

signals:
    void colorChosen(const QColor& color);

private:
    void choose();

    QColor color_;
};
