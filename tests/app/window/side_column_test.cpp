#include "app/ui/appearance.h"
#include "app/ui/language.h"
#include "app/ui/translate.h"
#include "app/views/chart_grid.h"
#include "app/window/side_column.h"
#include "tests/support/printers.h"
#include "tests/support/window_rig.h"

#include <QMainWindow>
#include <QPushButton>

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

QList<QPushButton*> sideButtons(const WindowRig& rig)
{
    QList<QPushButton*> buttons = rig.get<SideColumn>().findChildren<QPushButton*>("bigButton");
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

} // namespace

TEST(SideColumn, EachButtonOpensItsPanelAloneAndClosesItAgain)
{
    const WindowRig rig;
    QStringList titles;
    for (QPushButton* button : sideButtons(rig)) {
        titles.append(button->text());
        rig.click(*button);
        EXPECT_THAT(openPanels(rig), ElementsAre(button->text()));
        EXPECT_THAT(checkedButtons(rig), ElementsAre(button->text()));
        for (const QPushButton* inside : rig.panel(button->text()).findChildren<QPushButton*>())
            EXPECT_FALSE(inside->autoDefault()) << qPrintable(inside->text());
    }
    EXPECT_THAT(titles, ElementsAre("Stimulus", "Calibrate", "Display", "Markers", "Measure", "Device", "Files"));

    rig.click(*sideButtons(rig).last());
    EXPECT_THAT(openPanels(rig), IsEmpty());
    EXPECT_THAT(checkedButtons(rig), IsEmpty());
}

TEST(SideColumn, APanelClosedByItsOwnButtonOpensWithOneClick)
{
    const WindowRig rig;
    rig.click("Stimulus", "✕");
    EXPECT_THAT(openPanels(rig), IsEmpty());
    rig.click(*sideButtons(rig).first());
    EXPECT_THAT(openPanels(rig), ElementsAre("Stimulus"));
    EXPECT_THAT(checkedButtons(rig), ElementsAre("Stimulus"));
}

TEST(SideColumn, TheBadgeTogglesCalibrateButAChartOnlyOpensDisplay)
{
    const WindowRig rig;
    rig.click(rig.get<QPushButton>("headerBadge"));
    EXPECT_THAT(openPanels(rig), ElementsAre("Calibrate"));
    rig.click(rig.get<QPushButton>("headerBadge"));
    EXPECT_THAT(openPanels(rig), IsEmpty());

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
