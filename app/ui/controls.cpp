/*
 * Creates labels, buttons, spin boxes and combo boxes with common settings, and updates them
 * without emitting their signals. The makers return widgets without a parent, so the caller has to
 * put them in a layout or otherwise own them. Texts are passed in English to the translation
 * helpers, and the quiet setters let code show a state without setting off the handlers for user
 * input.
 */
#include "app/ui/controls.h"

#include "app/ui/translate.h"

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

namespace {

struct LabelLook
{
    const char* objectName; ///< by which the style sheet knows it
    bool wordWrap;
};

/// In the order of `LabelStyle`.
constexpr LabelLook kLabelLooks[] = {
    {"", false}, {"labelStrong", false}, {"subHeader", false}, {"groupHead", false}, {"dimLabel", false},
    {"", true},  {"dimLabel", true},     {"hint", true},
};

template <typename Button>
Button* makeAnyButton(const QString& english, const QString& toolTip)
{
    auto* button = new Button;
    setTranslatedText(button, english);
    if (!toolTip.isEmpty())
        setTranslatedToolTip(button, toolTip);
    return button;
}

// Texts are compared as translated now, so a combo still filled in another language counts as
// different.
bool holds(const QComboBox* combo, const QList<ComboItem>& items)
{
    if (combo->count() != items.size())
        return false;
    for (int i = 0; const ComboItem& item : items) {
        if (combo->itemData(i).toInt() != item.value || combo->itemText(i) != translateArgs(item.english, item.args))
            return false;
        ++i;
    }
    return true;
}

} // namespace

QLabel* makeLabel(const QString& english, LabelStyle style)
{
    // The style is used as an index, so a new LabelStyle needs its row at the same place: value 6,
    // for example, gives a wrapping "dimLabel".
    const LabelLook& look = kLabelLooks[static_cast<int>(style)];
    auto* label = new QLabel;
    label->setObjectName(look.objectName);
    label->setWordWrap(look.wordWrap);
    // By default QLabel guesses the format and may render text containing tags as rich text.
    label->setTextFormat(Qt::PlainText);
    setTranslatedText(label, english);
    return label;
}

QLabel* makeReportLabel(LabelStyle style)
{
    QLabel* label = makeLabel({}, style);
    label->setWordWrap(true);
    label->setMinimumWidth(1); // instead of the width of the longest word
    return label;
}

QPushButton* makeButton(const QString& english, const QString& toolTip)
{
    auto* button = makeAnyButton<QPushButton>(english, toolTip);
    // In a dialog, push buttons are auto-default, and Enter could press one of them.
    button->setAutoDefault(false);
    return button;
}

QPushButton* makeToggleButton(const QString& english, const QString& toolTip)
{
    QPushButton* button = makeButton(english, toolTip);
    button->setCheckable(true);
    return button;
}

QToolButton* makeToolButton(const QString& objectName, const QString& english, const QString& toolTip)
{
    auto* button = makeAnyButton<QToolButton>(english, toolTip);
    button->setObjectName(objectName);
    return button;
}

QToolButton* makePanelTool(const QString& english, const QString& toolTip)
{
    return makeToolButton("panelTool", english, toolTip);
}

QCheckBox* makeCheckBox(const QString& english, const QString& toolTip)
{
    return makeAnyButton<QCheckBox>(english, toolTip);
}

QDoubleSpinBox* makeSpin(const SpinSpec& spec)
{
    auto* spin = new QDoubleSpinBox;
    spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    spin->setDecimals(spec.decimals); // first, because it rounds the range and the value
    // Set before the value, which is clamped to the range in force: a new box ends at 99.99, so
    // 500 would be cut to that.
    spin->setRange(spec.min, spec.max);
    spin->setSingleStep(spec.step);
    spin->setValue(spec.value);
    spin->setMinimumWidth(spec.minWidth);
    // When off, valueChanged waits until the entry is finished instead of following each
    // keystroke.
    spin->setKeyboardTracking(spec.keyboardTracking);
    return spin;
}

QSpinBox* makeIntSpin(int min, int max, int value)
{
    auto* spin = new QSpinBox;
    spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    spin->setRange(min, max);
    spin->setValue(value);
    return spin;
}

QComboBox* makeCombo(const QList<ComboItem>& items)
{
    auto* combo = new QComboBox;
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents); // translations differ in length
    setComboItems(combo, items);
    return combo;
}

void setQuietly(QAbstractButton* button, bool checked)
{
    const QSignalBlocker blocker(button);
    button->setChecked(checked);
}

void setQuietly(QDoubleSpinBox* spin, double value)
{
    const QSignalBlocker blocker(spin);
    // Setting an equal value would still rewrite the text, perhaps while the user is typing. The
    // box holds rounded values: with two decimals, 1.234 is kept as 1.23 and so counts as
    // different each time.
    if (spin->value() != value)
        spin->setValue(value);
}

void setQuietly(QSpinBox* spin, int value)
{
    const QSignalBlocker blocker(spin);
    if (spin->value() != value)
        spin->setValue(value);
}

void setComboItems(QComboBox* combo, const QList<ComboItem>& items)
{
    // Unchanged items leave the combo alone, and its selection with it.
    if (holds(combo, items))
        return;
    // Refilling loses the selection without a signal, so the caller has to select the wanted item
    // again.
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (const ComboItem& item : items)
        addTranslatedItem(combo, item.english, item.value, item.args);
}

void clearLayout(QLayout* layout)
{
    // takeAt hands over the item but not its widget, so each has to be disposed of separately.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Deletion waits for the event loop, so a widget can be cleared from its own signal
            // handler; hiding it takes it off the screen until then.
            widget->hide();
            widget->deleteLater();
        } else if (QLayout* nested = item->layout()) {
            // A nested layout is itself the item deleted below. It is emptied first, because
            // deleting a layout does not delete its widgets.
            clearLayout(nested);
        }
        delete item;
    }
}
