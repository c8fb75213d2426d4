#pragma once

#include <QLabel>

/// One line of plain text that takes the width it is given and ends in "…" where that is too little.
class ElidedLabel : public QLabel
{
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
