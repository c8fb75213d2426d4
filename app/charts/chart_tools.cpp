/*
 * Lays out small buttons and selectors in one row, in the order in which a subclass adds them.
 * Adding a control to the layout makes the row its parent, so the row deletes it and callers keep
 * plain pointers.
 */
#include "app/charts/chart_tools.h"

#include "app/ui/translate.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QToolButton>

ChartToolRow::ChartToolRow(QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins({});
    row->setSpacing(2);
}

QToolButton* ChartToolRow::addButton(const QString& text, const QString& toolTip)
{
    auto* button = new QToolButton;
    button->setObjectName("chartTool");
    button->setAutoRaise(true);
    // A click on a tool leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred); // the title gives way, never the text
    setTranslatedText(button, text);
    setTranslatedToolTip(button, toolTip);
    layout()->addWidget(button);
    return button;
}

QComboBox* ChartToolRow::addSelector(const QString& toolTip)
{
    auto* selector = new QComboBox;
    selector->setObjectName("chartScale");
    selector->setFocusPolicy(Qt::NoFocus);
    selector->setSizeAdjustPolicy(QComboBox::AdjustToContents); // never narrower than its longest text
    setTranslatedToolTip(selector, toolTip);
    layout()->addWidget(selector);
    return selector;
}
