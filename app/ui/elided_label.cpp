/*
 * Shortens the text anew at each paint, so text() stays whole and a wider label shows more of it.
 */
#include "app/ui/elided_label.h"

#include <QStylePainter>

ElidedLabel::ElidedLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    // Ignored lets a layout go below the text's width.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    const QRect area = contentsRect();
    QStylePainter(this).drawItemText(area, static_cast<int>(alignment()), palette(), isEnabled(),
                                     fontMetrics().elidedText(text(), Qt::ElideRight, area.width()), foregroundRole());
}
