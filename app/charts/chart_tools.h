#pragma once

// The small controls of a pane's title row. The style sheet knows them by their object names.

#include <QWidget>

class QComboBox;
class QToolButton;

/// A row of chart tools.
class ChartToolRow : public QWidget
{
public:
    explicit ChartToolRow(QWidget* parent = nullptr);

protected:
    /// Texts are English.
    QToolButton* addButton(const QString& text, const QString& toolTip);
    QComboBox* addSelector(const QString& toolTip);
};
