/*
 * Checks the parts that panels are built from: the wheel guard, the helpers for spin boxes and
 * combos, the rows and grids of a form, and the folding section. The tests act through events,
 * clicks and setters and then read values, layout positions and visibility.
 */
#include "app/ui/collapsible_section.h"
#include "app/ui/panel_window.h"
#include "app/ui/wheel_guard.h"
#include "tests/support/printers.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

namespace {

/// As the window system delivers it: only such an event moves the focus and travels up to the parents.
void turnWheelDown(QWidget* widget)
{
    const QPoint centre = widget->rect().center();
    // A delta of −120 is one notch of an ordinary mouse wheel towards the user.
    QWheelEvent event(centre, widget->mapToGlobal(centre), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // The class belongs to Qt Test and is named after keys, but its static function marks any
    // QEvent.
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(widget, &event);
}

TEST(WheelGuard, ScrollsThePanelInsteadOfChangingItsSettings)
{
    // Declared before the panel and so destroyed after it. Qt drops a destroyed filter from the
    // application by itself.
    SpinWheelGuard guard;
    qApp->installEventFilter(&guard);
    PanelWindow panel("Device", nullptr);
    auto* edit = panel.form().add(new QLineEdit);
    QComboBox* combo = panel.form().add(makeCombo({{"Low", 0}, {"High", 1}}));
    QSpinBox* spin = panel.form().add(makeIntSpin(0, 9, 5));
    // Makes the content taller than the window, as the scroll bar would otherwise have no range to
    // move in.
    panel.form().add(new QWidget)->setMinimumHeight(3000);
    panel.show();
    panel.activateWindow();
    edit->setFocus();
    ASSERT_TRUE(waitUntil([&] { return edit->hasFocus(); }));

    // Neither widget has the focus, so the wheel must leave both values and the focus alone and
    // reach the scroll area around them.
    turnWheelDown(combo);
    turnWheelDown(spin);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(comboValue(combo), 0);
    EXPECT_GT(panel.findChild<QScrollArea*>()->verticalScrollBar()->value(), 0);

    // Even with the focus a spin box ignores the wheel, whereas a combo takes it: one notch goes
    // from "Low", 0, to "High", 1.
    spin->setFocus();
    turnWheelDown(spin);
    EXPECT_EQ(spin->value(), 5);

    combo->setFocus();
    turnWheelDown(combo);
    EXPECT_EQ(comboValue(combo), 1);
}

TEST(Controls, ASpinBoxKeepsValuesFinerThanQtsDefaultDecimals)
{
    // With Qt's default of two decimals the limit 1e-3 would be rounded to 0. The decimals
    // therefore have to be set before the range and the value.
    const std::unique_ptr<QDoubleSpinBox> spin(makeSpin({.min = -1e-3, .max = 1e-3, .decimals = 12, .value = 2e-12}));
    EXPECT_DOUBLE_EQ(spin->maximum(), 1e-3);
    EXPECT_DOUBLE_EQ(spin->value(), 2e-12);
}

TEST(Controls, CombosAreSetByValueAndQuietlyWhenAsked)
{
    // The values differ from the indexes 0 and 1, and one of them is −1, Qt's index for "not
    // found", so mixing up value and index would show.
    enum class Axis { Time = 4, Distance = -1, Other = 0 };
    const std::unique_ptr<QComboBox> combo(makeCombo({{"Time", Axis::Time}, {"Distance", Axis::Distance}}));
    int changes = 0;
    QObject::connect(combo.get(), &QComboBox::currentIndexChanged, [&] { ++changes; });

    EXPECT_TRUE(setQuietly(combo.get(), Axis::Distance));
    // A value that is not in the list returns false and leaves the choice as it was, without a
    // signal.
    EXPECT_FALSE(selectComboValue(combo.get(), Axis::Other));
    EXPECT_EQ(comboValue<Axis>(combo.get()), Axis::Distance);
    EXPECT_EQ(changes, 0);
    selectComboValue(combo.get(), Axis::Time);
    EXPECT_EQ(changes, 1);
}

TEST(PanelForm, AGridFillsFromItsFirstRow)
{
    PanelWindow panel("Stimulus", nullptr);
    FormGrid grid = panel.form().addGrid();
    const QWidget* first = grid.add("Points", makeIntSpin(0, 1, 0));
    const QWidget* second = grid.add("Mode", makeCombo());
    // An empty QGridLayout already reports one row, so appending at rowCount() would leave row 0
    // blank.
    EXPECT_EQ(grid.layout()->itemAtPosition(0, 1)->widget(), first);
    EXPECT_EQ(grid.layout()->itemAtPosition(1, 1)->widget(), second);
}

TEST(PanelForm, ARowsOwnButtonMayClearTheList)
{
    PanelWindow panel("Calibrate", nullptr);
    PanelForm list = panel.form().addGroup();
    // The QPointer turns null when the button is deleted, which lets the test see when that
    // happens.
    const QPointer<QPushButton> remove = makeButton("×");
    list.addRow({makeLabel("Slot"), remove.get()});
    panel.show();
    // Clears the list while the button's own signal is still running. The button may only be
    // hidden and taken out at once; deleting it has to wait for the event loop, or click() would
    // return into a destroyed object.
    QObject::connect(remove, &QPushButton::clicked, [&] { clearLayout(list.layout()); });

    remove->click();
    ASSERT_TRUE(remove);
    EXPECT_FALSE(remove->isVisible());
    EXPECT_EQ(list.layout()->count(), 0);
    EXPECT_TRUE(waitUntil([&] { return remove.isNull(); }));
}

TEST(CollapsibleSection, FoldsByClickAndByCall)
{
    CollapsibleSection section("Kit", false);
    section.show();
    auto* header = section.findChild<QPushButton*>("sectionHeader");
    const QWidget* content = section.contentLayout()->parentWidget();
    EXPECT_EQ(header->text(), "▸ Kit");
    EXPECT_FALSE(content->isVisible());

    header->click();
    EXPECT_EQ(header->text(), "▾ Kit");
    EXPECT_TRUE(content->isVisible());

    // A call must also bring the header's checked state along, or the next click would toggle from
    // the wrong state.
    section.setExpanded(false);
    EXPECT_FALSE(header->isChecked());
    EXPECT_FALSE(content->isVisible());
}

} // namespace
