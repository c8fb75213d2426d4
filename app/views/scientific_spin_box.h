#pragma once

#include <QDoubleSpinBox>

/// A spin box for values of any magnitude, from picofarads to megohms: it shows and takes "0.5" as well as "2e-11".
/// A typed value is reported once it is complete, and showing a value does not round it.
class ScientificSpinBox : public QDoubleSpinBox
{
public:
    ScientificSpinBox(double min, double max, QWidget* parent = nullptr);

    QString textFromValue(double value) const override;
    double valueFromText(const QString& text) const override;
    QValidator::State validate(QString& text, int& position) const override;
    /// Leaves the text alone: a comma in it may be a decimal point.
    void fixup(QString& text) const override;
};
