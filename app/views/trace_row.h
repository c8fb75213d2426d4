#pragma once

#include <QWidget>

class ColorButton;
class QComboBox;
class QPushButton;
class TraceList;

/// The controls of one trace: its button, parameter, format, chart and colour.
class TraceRow : public QWidget
{
    Q_OBJECT

public:
    TraceRow(TraceList& traces, int index, QWidget* parent = nullptr);

private:
    void syncTraceRow();

    TraceList& traces_;
    int index_;
    QPushButton* button_;
    QComboBox* paramCombo_;
    QComboBox* formatCombo_;
    QComboBox* chartCombo_;
    ColorButton* colorButton_;
};
