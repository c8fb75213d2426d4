#pragma once

#include "app/ui/controls.h"

#include <QList>
#include <QString>

class QGridLayout;
class QVBoxLayout;
class QWidget;

/// A widget in a row, with its share of the spare width: `{label, {combo, 1}, button}`.
struct RowItem
{
    RowItem(QWidget* rowWidget, int rowStretch = 0)
        : widget(rowWidget)
        , stretch(rowStretch)
    {
    }

    QWidget* widget;
    int stretch;
};

/// A widget that holds `items` side by side. A spacing of -1 is the style's.
QWidget* makeRow(const QList<RowItem>& items, int spacing = -1);

/// Fills a grid with labels in the first column and their controls in the second. A handle: it owns nothing.
class FormGrid
{
public:
    explicit FormGrid(QGridLayout* grid);

    QGridLayout* layout() const { return grid_; }

    /// Appends a row and returns its control. The label is an English text, or a label that the caller keeps.
    template <typename Label, typename Control>
    Control* add(const Label& label, Control* control)
    {
        addRow(label, control);
        return control;
    }

private:
    void addRow(const QString& english, QWidget* control);
    void addRow(QLabel* label, QWidget* control);

    QGridLayout* grid_;
};

/// Fills a panel from top to bottom. A handle: everything added belongs to the layout's widget.
///
///     form.addLabel("Sweep", LabelStyle::SubHeader);
///     FormGrid grid = form.addGrid();
///     pointsSpin_ = grid.add("Custom points", makeIntSpin(2, 65535, 101));
///     form.addRow({sweepButton_, continuousButton_});
class PanelForm
{
public:
    explicit PanelForm(QVBoxLayout* layout);

    /// The form that fills a widget which has no layout yet, without margins.
    static PanelForm inside(QWidget* widget, int spacing);

    QVBoxLayout* layout() const { return layout_; }

    /// The widget being filled; for a group, the one to show or hide.
    QWidget* widget() const;

    template <typename Widget>
    Widget* add(Widget* widget)
    {
        addWidget(widget);
        return widget;
    }

    QLabel* addLabel(const QString& english, LabelStyle style);

    /// Returns the row, which can be hidden as a whole.
    QWidget* addRow(const QList<RowItem>& items, int spacing = -1);

    /// A row of a label and a control that takes the remaining width.
    QWidget* addLabelledRow(const QString& english, QWidget* control);

    FormGrid addGrid(int horizontalSpacing = 6, int verticalSpacing = 2);

    /// A nested form: for rows that are hidden together, or a list that is rebuilt with `clearLayout`.
    PanelForm addGroup(int spacing = 2, int topMargin = 0);

    /// Keeps the rows above it at the top of the panel.
    void addStretch();

private:
    void addWidget(QWidget* widget);

    QVBoxLayout* layout_;
};
