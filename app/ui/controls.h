#pragma once

// Makes the small controls of the panels, all alike. Texts and tool tips are given in English and follow the language.
// The controls have no parent until they are put into a layout (see panel_form.h).

#include <QComboBox>
#include <QList>
#include <QStringList>

#include <type_traits>

class QAbstractButton;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLayout;
class QPushButton;
class QSpinBox;
class QToolButton;

enum class LabelStyle {
    Plain,
    Strong,
    SubHeader, ///< heads a section of a panel
    GroupHead, ///< heads a group within a section
    Dim,
    Note,    ///< plain, word-wrapped
    DimNote, ///< dim, word-wrapped
    Hint,    ///< word-wrapped advice
};

/// A label that never renders markup.
QLabel* makeLabel(const QString& english = {}, LabelStyle style = LabelStyle::Plain);

/// An empty, word-wrapped label for names, paths and error texts of any length, which never widens its window.
QLabel* makeReportLabel(LabelStyle style = LabelStyle::Plain);

/// A button that Enter in a neighbouring field never presses.
QPushButton* makeButton(const QString& english, const QString& toolTip = {});
QPushButton* makeToggleButton(const QString& english, const QString& toolTip = {});

/// A tool button with the look that the style sheet gives to `objectName`.
QToolButton* makeToolButton(const QString& objectName, const QString& english, const QString& toolTip = {});

/// The small flat button of the panels.
QToolButton* makePanelTool(const QString& english, const QString& toolTip = {});

QCheckBox* makeCheckBox(const QString& english, const QString& toolTip = {});

struct SpinSpec
{
    double min = 0;
    double max = 0;
    int decimals = 2;
    double step = 1;
    double value = 0;
    int minWidth = 0;             ///< 0: as wide as the longest value
    bool keyboardTracking = true; ///< false: report a typed value only once it is complete
};

/// Spin boxes without step buttons: `makeSpin({.min = 0.1, .max = 1, .step = 0.01, .value = 0.66})`.
QDoubleSpinBox* makeSpin(const SpinSpec& spec);
QSpinBox* makeIntSpin(int min, int max, int value);

/// An integer or an enumerator, which combo boxes keep as integer item data.
template <typename T>
concept ItemValue = std::is_integral_v<T> || std::is_enum_v<T>;

struct ComboItem
{
    template <ItemValue T>
    ComboItem(QString englishText, T itemValue, QStringList textArgs = {})
        : english(std::move(englishText))
        , value(static_cast<int>(itemValue))
        , args(std::move(textArgs))
    {
    }

    QString english;
    int value;
    QStringList args; ///< for "{0}", "{1}" … in the text
};

/// `makeCombo({{"Time", Axis::Time}, {"Distance", Axis::Distance}})`, with the first item selected.
QComboBox* makeCombo(const QList<ComboItem>& items = {});

/// The value of the selected item; 0 when there is none.
template <ItemValue T = int>
T comboValue(const QComboBox* combo)
{
    return static_cast<T>(combo->currentData().toInt());
}

/// Selects the item with this value. Without one it changes nothing and returns false.
template <ItemValue T>
bool selectComboValue(QComboBox* combo, T value)
{
    const int index = combo->findData(static_cast<int>(value));
    if (index >= 0)
        combo->setCurrentIndex(index);
    return index >= 0;
}

/// Show a state without reporting it as an edit. A box that has the value already keeps what is being typed into it.
void setQuietly(QAbstractButton* button, bool checked);
void setQuietly(QDoubleSpinBox* spin, double value);
void setQuietly(QSpinBox* spin, int value);

template <ItemValue T>
bool setQuietly(QComboBox* combo, T value)
{
    const QSignalBlocker blocker(combo);
    return selectComboValue(combo, value);
}

/// Quietly makes these the items of `combo`. Items that are right already are left alone, so an open list stays open.
void setComboItems(QComboBox* combo, const QList<ComboItem>& items);

/// The same, and selects the item with `value`. Without one it selects none and returns false.
template <ItemValue T>
bool syncComboItems(QComboBox* combo, const QList<ComboItem>& items, T value)
{
    setComboItems(combo, items);
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(combo->findData(static_cast<int>(value)));
    return combo->currentIndex() >= 0;
}

/// Empties a layout of rows. The widgets leave at once but are deleted later, so one of them may be the caller.
void clearLayout(QLayout* layout);
