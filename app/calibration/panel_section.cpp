#include "app/calibration/panel_section.h"

#include <QLabel>
#include <QVBoxLayout>

PanelSection::PanelSection()
    : layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(4);
}

QLabel* PanelSection::makeNameLabel()
{
    QLabel* label = makeLabel({}, LabelStyle::Note);
    label->setMinimumWidth(1); // instead of the width of the longest word
    return label;
}
