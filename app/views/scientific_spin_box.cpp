/*
 * Replaces the text side of QDoubleSpinBox: textFromValue writes a short form, validate lets
 * typing pass through unfinished stages, and valueFromText turns the result back into a number.
 */
#include "app/views/scientific_spin_box.h"

#include <QRegularExpression>

#include <optional>

namespace {

constexpr int kShownDigits = 7;
/// The box rounds to its decimals; these hold every digit of 1e-12.
constexpr int kHeldDecimals = 30;

/// A point and a comma are both decimal points.
std::optional<double> parse(QString text)
{
    bool ok = false;
    const double value = text.replace(',', '.').toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

ScientificSpinBox::ScientificSpinBox(double min, double max, QWidget* parent)
    : QDoubleSpinBox(parent)
{
    setButtonSymbols(NoButtons);
    setKeyboardTracking(false);
    // Decimals come before the range, because the bounds are rounded to them: at the default of 2,
    // 1e-12 would become 0.
    setDecimals(kHeldDecimals);
    setRange(min, max);
}

QString ScientificSpinBox::textFromValue(double value) const
{
    return QString::number(value, 'g', kShownDigits).replace('.', locale().decimalPoint());
}

double ScientificSpinBox::valueFromText(const QString& text) const
{
    // Untouched text returns the held value: 1.23456789 shows as 1.234568 but is not cut to that.
    return text == textFromValue(value()) ? value() : parse(text).value_or(value());
}

QValidator::State ScientificSpinBox::validate(QString& text, int&) const
{
    static const QRegularExpression beginning(R"(^\s*[+-]?\d*[.,]?\d*([eE][+-]?\d*)?\s*$)");
    if (!beginning.match(text).hasMatch())
        return QValidator::Invalid;
    // Text such as "2e-" fits the pattern but does not parse, so it stays Intermediate.
    const std::optional<double> typed = parse(text);
    return typed && *typed >= minimum() && *typed <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

void ScientificSpinBox::fixup(QString&) const {}
