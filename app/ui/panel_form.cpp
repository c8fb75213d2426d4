/*
 * Builds panels out of nested Qt layouts. The two form classes keep just a pointer to the layout
 * they fill, so copies of a form fill the same one. Adding to a layout that is installed on a
 * widget is what gives the new controls their parent.
 */
#include "app/ui/panel_form.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>

QWidget* makeRow(const QList<RowItem>& items, int spacing)
{
    // Has no parent until the caller adds it to a layout.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (const RowItem& item : items)
        layout->addWidget(item.widget, item.stretch);
    return row;
}

FormGrid::FormGrid(QGridLayout* grid)
    : grid_(grid)
{
}

void FormGrid::addRow(const QString& english, QWidget* control)
{
    addRow(makeLabel(english), control);
}

void FormGrid::addRow(QLabel* label, QWidget* control)
{
    // The first row would otherwise land in row 1, since rowCount() can't tell an empty grid from
    // one with a single row.
    const int row = grid_->count() == 0 ? 0 : grid_->rowCount(); // an empty grid reports one row
    grid_->addWidget(label, row, 0);
    grid_->addWidget(control, row, 1);
}

PanelForm::PanelForm(QVBoxLayout* layout)
    : layout_(layout)
{
}

PanelForm PanelForm::inside(QWidget* widget, int spacing)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return PanelForm(layout);
}

QWidget* PanelForm::widget() const
{
    return layout_->parentWidget();
}

QLabel* PanelForm::addLabel(const QString& english, LabelStyle style)
{
    return add(makeLabel(english, style));
}

QWidget* PanelForm::addRow(const QList<RowItem>& items, int spacing)
{
    return add(makeRow(items, spacing));
}

QWidget* PanelForm::addLabelledRow(const QString& english, QWidget* control)
{
    return addRow({makeLabel(english), {control, 1}});
}

FormGrid PanelForm::addGrid(int horizontalSpacing, int verticalSpacing)
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(horizontalSpacing);
    grid->setVerticalSpacing(verticalSpacing);
    layout_->addLayout(grid);
    return FormGrid(grid);
}

PanelForm PanelForm::addGroup(int spacing, int topMargin)
{
    // The new widget joins this form first and then gets its own layout, whose zero margins are
    // replaced by one at the top.
    const PanelForm group = inside(add(new QWidget), spacing);
    group.layout()->setContentsMargins(0, topMargin, 0, 0);
    return group;
}

void PanelForm::addStretch()
{
    layout_->addStretch(1);
}

void PanelForm::addWidget(QWidget* widget)
{
    layout_->addWidget(widget);
}
