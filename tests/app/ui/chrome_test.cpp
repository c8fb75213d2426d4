/*
 * Checks the frame and title bar that dialogs are given, and the placing and key handling of panel
 * windows. The fixture shows a dialog of 300 by 200 pixels at (100, 100) and picks out the added
 * frame and bar; the tests then resize, drag and click and read the geometry back.
 */
#include "app/ui/panel_window.h"
#include "app/ui/translate.h"
#include "app/ui/window_chrome.h"
#include "tests/app/ui/pointer.h"
#include "tests/support/printers.h"
#include "tests/support/wait.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSizeGrip>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest/qtestkeyboard.h>

#include <gtest/gtest.h>

namespace {

class Chrome : public testing::Test
{
protected:
    Chrome()
    {
        auto* layout = new QVBoxLayout(&dialog);
        layout->setContentsMargins(11, 11, 11, 11);
        layout->addStretch();
        setTranslatedTitle(&dialog, "Device");
        installWindowChrome(&dialog);
        dialog.setGeometry(100, 100, 300, 200);
        dialog.show();
        frame = dialog.findChild<QWidget*>("windowFrame");
        // Installing the chrome puts the bar ahead of the stretch, at index 0.
        bar = layout->itemAt(0)->widget();
    }

    QDialog dialog;
    QWidget* frame;
    QWidget* bar;
};

TEST_F(Chrome, FrameAndGripFollowTheWindow)
{
    dialog.resize(500, 300);
    EXPECT_EQ(dialog.layout()->contentsMargins(), QMargins(11, 0, 11, 0));
    EXPECT_EQ(frame->geometry(), QRect(0, 0, 500, 300));
    // The grip ends one pixel short of the corner: 483 + 16 = 499 of 500, and 283 + 16 = 299 of
    // 300.
    EXPECT_EQ(dialog.findChild<QSizeGrip*>()->geometry(), QRect(483, 283, 16, 16));
    // The frame spans the whole window, so it must not be what the mouse finds in the middle.
    EXPECT_NE(dialog.childAt(250, 150), frame);

    dialog.showMaximized();
    EXPECT_FALSE(frame->isVisible());
    dialog.showNormal();
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(Chrome, OnlyTheLeftButtonDragsAndNotWhileMaximised)
{
    drag(bar, {30, 40}, Qt::RightButton);
    EXPECT_EQ(dialog.pos(), QPoint(100, 100));
    // A press on the title label has to move the window as well, since the label covers part of
    // the bar.
    drag(bar->findChild<QLabel*>(), {30, 40});
    EXPECT_EQ(dialog.pos(), QPoint(130, 140));

    dialog.showMaximized();
    const QPoint maximised = dialog.pos();
    drag(bar, {30, 40});
    EXPECT_EQ(dialog.pos(), maximised);
}

TEST_F(Chrome, TheBarShowsTheTitleInTheCurrentLanguageAndCloses)
{
    setLanguage(languageFromCode("de"));
    retranslateWidgets(&dialog);
    // The language is shared by the whole process, so it is put back for later tests. The label
    // keeps the German text it has been given.
    setLanguage(kEnglish);
    EXPECT_EQ(bar->findChild<QLabel*>()->text(), "Gerät");

    bar->findChild<QToolButton*>()->click();
    EXPECT_FALSE(dialog.isVisible());
}

TEST(PanelWindow, OpensBesideTheColumnAndOnTheScreen)
{
    const QRect screen(0, 30, 1920, 1050);
    // The panel ends 6 pixels left of the column: 1500 − 400 − 6 = 1094.
    EXPECT_EQ(panelPosition({400, 560}, {1500, 200}, screen), QPoint(1094, 200));
    // The last row of the screen is 30 + 1050 − 1 = 1079, so the panel moves up to 1079 − 560 =
    // 519.
    EXPECT_EQ(panelPosition({400, 560}, {1500, 900}, screen), QPoint(1094, 519));
    // Too tall for the screen and too far left: the top and left edges win, so the title stays in
    // reach.
    EXPECT_EQ(panelPosition({400, 1200}, {300, 200}, screen), QPoint(0, 30));
}

TEST(PanelWindow, EnterInAFieldPressesNoButtonAndEscapeCloses)
{
    QWidget window;
    PanelWindow panel("Calibrate", &window);
    auto* edit = panel.form().add(new QLineEdit);
    panel.popUpBeside(new QWidget(&window));
    panel.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return panel.isActiveWindow(); }));

    // Joins after the first showing, and the panel is then shown again, so that neither a late
    // button nor a repeated show lets Enter press it.
    auto* recall = panel.form().add(new QPushButton("Recall"));
    QObject::connect(recall, &QPushButton::clicked, [] { ADD_FAILURE() << "pressed by Enter"; });
    panel.hide();
    panel.show();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(panel.isVisible());

    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(panel.isVisible());
}

} // namespace
