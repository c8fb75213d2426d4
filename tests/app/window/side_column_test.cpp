/*
 * Checks how the side column's buttons, the panels they open and the texts in them behave, in each
 * language of the table. The helpers read the state from the widgets themselves: which buttons are
 * checked, which panels are visible, and which controls have less room than their text needs.
 * Titles are compared in English, whatever the language shown. A layout catches up with a new
 * language only after events have run, so those tests poll with waitUntil.
 */
#include "app/ui/appearance.h"
#include "app/ui/elided_label.h"
#include "app/ui/language.h"
#include "app/ui/translate.h"
#include "app/views/chart_grid.h"
#include "app/window/side_column.h"
#include "tests/support/printers.h"
#include "tests/support/window_rig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QToolButton>

#include <functional>

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

QList<QPushButton*> sideButtons(const WindowRig& rig)
{
    QList<QPushButton*> buttons = rig.get<SideColumn>().findChildren<QPushButton*>("bigButton");
    // findChildren does not sort by position. With the sort, first() is the top button, Stimulus,
    // and last() the bottom one, Files, which the tests rely on. y() is relative to the parent, so
    // the buttons must share one.
    std::ranges::sort(buttons, {}, &QWidget::y);
    return buttons;
}

QStringList checkedButtons(const WindowRig& rig)
{
    QStringList titles;
    for (const QPushButton* button : sideButtons(rig)) {
        if (button->isChecked())
            titles.append(englishText(button));
    }
    return titles;
}

QStringList openPanels(const WindowRig& rig)
{
    QStringList titles;
    for (const PanelWindow* panel : rig.window().findChildren<PanelWindow*>()) {
        if (panel->isVisible())
            titles.append(panel->englishTitle());
    }
    return titles;
}

/// The room that the box gives its text, as it draws it.
int textRoom(const QComboBox& box)
{
    // QComboBox keeps its own initStyleOption protected, so the fields that describe the box to
    // the style are filled in by hand.
    QStyleOptionComboBox option;
    option.initFrom(&box);
    option.editable = box.isEditable();
    option.frame = box.hasFrame();
    option.currentText = box.currentText();
    int room = box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box).width();
    // The icon is drawn inside the edit field with a gap of 4 pixels: a field 100 wide with an
    // icon of 16 leaves 80 for the text.
    if (!box.itemIcon(box.currentIndex()).isNull())
        room -= box.iconSize().width() + 4;
    return room;
}

/// The shown controls below `root` that show their text only in part.
QStringList clippedControls(const QWidget& root)
{
    QStringList clipped;
    const auto report = [&](const QWidget* control, const QString& text) {
        clipped.append(QString("%1 \"%2\" (%3)").arg(control->metaObject()->className(), text, control->objectName()));
    };
    for (const QWidget* control : root.findChildren<QWidget*>()) {
        // Hidden controls may not have been laid out yet, so their widths say nothing. A caller
        // must therefore open a panel before checking it.
        if (!control->isVisible())
            continue;
        if (const auto* box = qobject_cast<const QComboBox*>(control)) {
            // Only the current entry counts, since the box draws no other while its list is
            // closed.
            if (box->fontMetrics().horizontalAdvance(box->currentText()) > textRoom(*box))
                report(box, box->currentText());
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
            // The size hint covers the text and the padding around it. A button without text has
            // nothing to clip.
            if (!button->text().isEmpty() && button->width() < button->sizeHint().width())
                report(button, button->text());
        } else if (const auto* label = qobject_cast<const QLabel*>(control)) {
            // A label that wraps or elides copes with less width than its hint asks for, so being
            // narrower is no fault there.
            const bool shortens = label->wordWrap() || dynamic_cast<const ElidedLabel*>(label);
            if (!shortens && !label->text().isEmpty() && label->width() < label->sizeHint().width())
                report(label, label->text());
        }
    }
    return clipped;
}

} // namespace

TEST(SideColumn, EachButtonOpensItsPanelAloneAndClosesItAgain)
{
    const WindowRig rig;
    QStringList titles;
    for (QPushButton* button : sideButtons(rig)) {
        titles.append(button->text());
        rig.click(*button);
        // One title and no more: opening this panel must have closed the one from the round
        // before.
        EXPECT_THAT(openPanels(rig), ElementsAre(button->text()));
        EXPECT_THAT(checkedButtons(rig), ElementsAre(button->text()));
        // In a dialog, Enter typed in a field can press an autoDefault button.
        for (const QPushButton* inside : rig.panel(button->text()).findChildren<QPushButton*>())
            EXPECT_FALSE(inside->autoDefault()) << qPrintable(inside->text());
    }
    EXPECT_THAT(titles, ElementsAre("Stimulus", "Calibrate", "Display", "Markers", "Measure", "Device", "Files"));

    // The loop ended with this button's panel open, so one more click must close it and leave
    // nothing checked.
    rig.click(*sideButtons(rig).last());
    EXPECT_THAT(openPanels(rig), IsEmpty());
    EXPECT_THAT(checkedButtons(rig), IsEmpty());
}

TEST(SideColumn, APanelClosedByEscOrItsCrossLeavesItsButtonDarkAndOpensWithOneClick)
{
    const WindowRig rig;
    // Each way of closing reaches the panel through the rig, which opens it first if need be; that
    // matters in the first round, when no panel is open yet.
    const std::pair<const char*, std::function<void()>> closings[] = {
        {"its cross", [&] { rig.click("Stimulus", "✕"); }},
        {"Esc in a field",
         [&] { QTest::keyClick(&rig.get<QDoubleSpinBox>(rig.panel("Stimulus"), "startSpin"), Qt::Key_Escape); }},
        {"Esc", [&] { QTest::keyClick(&rig.panel("Stimulus"), Qt::Key_Escape); }},
    };
    for (const auto& [how, close] : closings) {
        close();
        EXPECT_THAT(openPanels(rig), IsEmpty()) << how;
        EXPECT_THAT(checkedButtons(rig), IsEmpty()) << how;
        // A button left checked by the closing would only be unchecked by this click, and the
        // panel would stay shut.
        rig.click(*sideButtons(rig).first());
        EXPECT_THAT(openPanels(rig), ElementsAre("Stimulus")) << how;
        EXPECT_THAT(checkedButtons(rig), ElementsAre("Stimulus")) << how;
    }
}

TEST(SideColumn, TheBadgeTogglesCalibrateButAChartOnlyOpensDisplay)
{
    const WindowRig rig;
    rig.click(rig.get<QPushButton>("headerBadge"));
    EXPECT_THAT(openPanels(rig), ElementsAre("Calibrate"));
    rig.click(rig.get<QPushButton>("headerBadge"));
    EXPECT_THAT(openPanels(rig), IsEmpty());

    // The second request arrives with Display already open and must leave it so, where a toggle
    // would close it.
    for (int request = 0; request < 2; ++request) {
        emit rig.get<ChartGrid>().displayPanelRequested();
        EXPECT_THAT(openPanels(rig), ElementsAre("Display"));
        EXPECT_THAT(checkedButtons(rig), ElementsAre("Display"));
    }
}

TEST(SideColumn, ClipsNoTitleInAnyLanguage)
{
    const WindowRig rig;
    for (const LanguageInfo& language : languageTable()) {
        rig.get<Appearance>().setUiLanguage(language.code);
        const auto fits = [](const QPushButton* button) { return button->width() >= button->sizeHint().width(); };
        EXPECT_TRUE(waitUntil([&] { return std::ranges::all_of(sideButtons(rig), fits); }))
            << qPrintable(language.code);
    }
}

TEST(SideColumn, ClipsNoTitleInTheLowestWindow)
{
    const WindowRig rig;
    // A height of 1 is below the minimum, so the window stops at the lowest height it allows.
    rig.window().resize(rig.window().width(), 1);
    // The style's padding leaves the text only part of a button's height.
    const auto textFits = [](const QPushButton* button) {
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect text = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        return text.height() >= button->fontMetrics().height();
    };
    for (const LanguageInfo& language : languageTable()) {
        rig.get<Appearance>().setUiLanguage(language.code);
        EXPECT_TRUE(waitUntil([&] {
            // The minimum may change with the language. Both conditions must hold in the same
            // poll, or buttons could pass while the window is still higher than its new minimum.
            return rig.window().height() == rig.window().minimumHeight() &&
                   std::ranges::all_of(sideButtons(rig), textFits);
        })) << qPrintable(language.code)
            << ": window " << rig.window().height() << " high, buttons " << sideButtons(rig).first()->height();
    }
}

TEST(SideColumn, EveryPanelAndChartToolShowsItsWholeTextInEveryLanguage)
{
    WindowRig rig;
    rig.connectDemo();
    // A layout follows new texts in a few posted steps, however long a busy machine takes for them.
    const auto expectWhole = [](const QWidget& root, const std::string& what) {
        // Text may be clipped for a moment after a switch, so only what is still clipped when the
        // wait runs out is reported, by a fresh look that names the controls.
        if (!waitUntil([&] { return clippedControls(root).isEmpty(); }))
            ADD_FAILURE() << what << ": " << clippedControls(root).join(", ").toStdString();
    };
    for (const LanguageInfo& language : languageTable()) {
        rig.get<Appearance>().setUiLanguage(language.code);
        const std::string in = " in " + language.code.toStdString();
        expectWhole(rig.get<ChartGrid>(), "The charts" + in);
        // rig.panel opens the panel, which makes its controls visible and so part of the check.
        for (const char* title : {"Stimulus", "Calibrate", "Display", "Markers", "Measure", "Device", "Files"})
            expectWhole(rig.panel(title), title + in);
    }
}
