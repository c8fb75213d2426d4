/*
 * Sets up the form that derived sections reach through form().
 */
#include "app/ui/panel_section.h"

PanelSection::PanelSection(QWidget* parent)
    : QWidget(parent)
    , form_(PanelForm::inside(this, 4))
{
}
