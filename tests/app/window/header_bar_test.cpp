/*
 * Checks what the header offers in each state of the connection and at each window width, and how
 * it stands in for a title bar. Most tests compare the list from `shownItems`, which reads the
 * header from left to right, after clicking, connecting or resizing. Devices are the built-in
 * simulator or emulators behind a pseudo terminal, which must exist before the window that finds
 * them. The logo tests change the working folder first, because the header looks for its picture
 * when the window is built.
 */
#include "app/sweep/sweep_control.h"
#include "app/ui/translate.h"
#include "app/window/header_bar.h"
#include "app/window/side_column.h"
#include "tests/app/ui/pointer.h"
#include "tests/support/kestel_emulator.h"
#include "tests/support/measurement_rig.h"
#include "tests/support/morva_emulator.h"
#include "tests/support/printers.h"
#include "tests/support/pty_host.h"
#include "tests/support/window_rig.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

#include <gmock/gmock.h>

using testing::Contains;
using testing::ElementsAre;
using testing::IsSupersetOf;
using testing::Not;

namespace {

/// What the header shows from left to right: buttons by their English text, the rest by tool tip or object name.
QStringList shownItems(const WindowRig& rig)
{
    const auto& header = rig.get<HeaderBar>();
    // Handling one event can post others, for example when a resize leads to a new layout. Several
    // passes let these settle before visibility is read.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
    QStringList items;
    for (QAction* action : header.actions()) {
        const QWidget* item = header.widgetForAction(action);
        if (!item->isVisible())
            continue;
        // An item that counts as visible must also lie wholly inside the header, so one that is
        // cut off fails the test instead of passing as shown.
        EXPECT_TRUE(header.rect().contains(item->geometry()));
        // Buttons are listed by their English text so that the expected lists hold in any
        // language. Items with neither a button nor an object name, such as spacers, are left out.
        if (qobject_cast<const QAbstractButton*>(item))
            items.append(englishText(item));
        else if (!item->objectName().isEmpty())
            items.append(item->toolTip().isEmpty() ? item->objectName() : item->toolTip());
    }
    return items;
}

QString labelText(const WindowRig& rig, const QString& name)
{
    return rig.get<QLabel>(name).text();
}

} // namespace

TEST(HeaderBar, ConnectsSweepsRunsAndDisconnects)
{
    WindowRig rig;
    rig.window().resize(1280, 820);
    // The same list is expected again after disconnecting, so Sweep, Run and the sweep information
    // must all disappear.
    const QStringList idle{"Quarlyn", "headerState", "Connect", "Simulator", "Not calibrated", "Theme", "Language",
                           "☰",       "—",           "▢",       "✕"};
    EXPECT_EQ(shownItems(rig), idle);
    EXPECT_EQ(labelText(rig, "headerState"), "Not connected");

    // Each sweep in this test has its own number of points, 51, 21 and then 31, so the information
    // text shows which one it belongs to.
    rig.setStimulus(100, 200, 51);
    rig.awaitSweep([&] { rig.clickInHeader("Simulator"); });
    EXPECT_THAT(shownItems(rig), ElementsAre("Quarlyn", "headerState", "Disconnect", "Sweep", "Run", "headerInfo",
                                             "Not calibrated", "Theme", "Language", "☰", "—", "▢", "✕"));
    EXPECT_EQ(labelText(rig, "headerState"), "Simulator");
    EXPECT_TRUE(labelText(rig, "headerInfo").startsWith("51 pts · "));

    rig.setStimulus(100, 200, 21);
    rig.awaitSweep([&] { rig.clickInHeader("Sweep"); });
    EXPECT_TRUE(labelText(rig, "headerInfo").startsWith("21 pts · "));

    rig.clickInHeader("Run");
    EXPECT_TRUE(rig.get<SweepControl>().continuous());
    EXPECT_THAT(shownItems(rig), Contains("Stop"));
    // Nothing is clicked here: the new number of points has to arrive through the running sweeps.
    rig.setStimulus(100, 200, 31);
    EXPECT_TRUE(waitUntil([&] { return labelText(rig, "headerInfo").startsWith("31 pts · "); }));

    rig.clickInHeader("Disconnect");
    EXPECT_EQ(shownItems(rig), idle);
    // The button is hidden by now, so it is read directly. It must have gone back from "Stop" to
    // "Run", or the next connection would begin with the wrong state.
    EXPECT_FALSE(rig.get<QPushButton>("headerRunButton").isChecked());
    EXPECT_EQ(rig.get<QPushButton>("headerRunButton").text(), "Run");
}

TEST(HeaderBar, NamesADeviceLiterallyAndKeepsTheNameInAnotherLanguage)
{
    // Locals are destroyed in reverse order, so the window goes first, then the terminal, the
    // emulator and the bench it measures.
    MeasurementRig bench;
    KestelEmulator kestel(bench);
    const PtyHost host(kestel);
    WindowRig rig(pluggedIn(host));
    rig.connectDevice();

    const QString name = rig.get<DeviceService>().info().name + " · fw 1.2";
    EXPECT_EQ(labelText(rig, "headerState"), name);
    // As plain text, a device name that contains markup is shown character by character and not
    // rendered.
    EXPECT_EQ(rig.get<QLabel>("headerState").textFormat(), Qt::PlainText);
    EXPECT_TRUE(rig.action("Firmware update (DFU)...").isVisible());

    // The number of points is translated to "Pkt." while the device's own name stays as it was.
    rig.choose(rig.get<QComboBox>("languageCombo"), "Deutsch");
    EXPECT_EQ(labelText(rig, "headerState"), name);
    EXPECT_TRUE(labelText(rig, "headerInfo").contains(" Pkt. · "));
}

TEST(HeaderBar, OffersNoSweepToABootloader)
{
    MeasurementRig bench;
    MorvaEmulator morva(bench, MorvaModel::bootloader());
    const PtyHost host(morva);
    WindowRig rig(pluggedIn(host));
    rig.clickInHeader("Connect");
    ASSERT_TRUE(waitUntil([&] { return rig.get<SweepControl>().deviceConnected(); }));

    EXPECT_THAT(shownItems(rig), Contains("Disconnect"));
    // The inner matcher accepts any of the three texts, so a single one of them in the header is
    // enough to fail.
    EXPECT_THAT(shownItems(rig), Not(Contains(testing::AnyOf("Simulator", "Sweep", "Run"))));
    EXPECT_FALSE(rig.action("Firmware update (DFU)...").isVisible());
}

TEST(HeaderBar, GivesWayInOrderWhenNarrowedAndComesBackWhenWidened)
{
    WindowRig rig;
    rig.connectSimulator();
    rig.window().resize(1280, 820);
    const QStringList all = shownItems(rig);

    QStringList gone;
    // The width shrinks by 10 pixels at a time, and each item is noted at the first width that
    // lacks it, which gives the order of leaving. Two items that go in the same step are noted in
    // header order.
    for (int width = 1280; width >= 220; width -= 10) {
        rig.window().setFixedWidth(width);
        const QStringList shown = shownItems(rig);
        // The window's own buttons must remain at every width, or a narrow window could not be
        // closed from its header.
        ASSERT_THAT(shown, IsSupersetOf({"—", "▢", "✕"})) << width;
        for (const QString& item : all) {
            if (!shown.contains(item) && !gone.contains(item))
                gone.append(item);
        }
    }
    // "☰" is not in this list because it is still shown at 220.
    EXPECT_THAT(gone, ElementsAre("headerInfo", "headerState", "Quarlyn", "Theme", "Language", "Not calibrated",
                                  "Sweep", "Run", "Disconnect"));

    // A fixed width sets both the minimum and the maximum, so it has to be fixed anew to widen the
    // window.
    rig.window().setFixedWidth(1280);
    EXPECT_EQ(shownItems(rig), all);
}

TEST(HeaderBar, DragsAndMaximisesTheWindowAndCannotBeHidden)
{
    WindowRig rig;
    // The mouse events go to a label inside the header, not to the header itself, so the children
    // must let the window be dragged and maximised too.
    auto& state = rig.get<QLabel>("headerState");
    auto& frame = *rig.window().findChild<QWidget*>("windowFrame", Qt::FindDirectChildrenOnly);
    const QPoint start = rig.window().pos();
    drag(&state, {30, 20});
    EXPECT_EQ(rig.window().pos(), start + QPoint(30, 20));
    EXPECT_TRUE(frame.isVisible());

    sendMouse(&state, QEvent::MouseButtonDblClick, state.mapToGlobal(QPoint(2, 2)));
    EXPECT_TRUE(rig.window().isMaximized());
    // The frame is there only while the window is not maximised.
    EXPECT_FALSE(frame.isVisible());
    rig.clickInHeader("Maximise / restore");
    EXPECT_FALSE(rig.window().isMaximized());

    // By default a main window answers a right click on a tool bar with a menu that can hide it.
    // No popup may open here.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, {2, 2}, state.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&state, &rightClick);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST(HeaderBar, ShowsALogoFromTheWorkingFolder)
{
    const QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir("res"));
    QImage logo(168, 44, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(folder.filePath("res/orvane-logo.png")));
    // Declared after the folder, so the old working directory is back before the temporary one is
    // removed.
    const auto goBack = qScopeGuard([before = QDir::currentPath()] { QDir::setCurrent(before); });
    QDir::setCurrent(folder.path());

    const WindowRig rig;
    const QImage button = rig.get<QToolButton>("logoBtn").grab().toImage();
    // The logo is 168 pixels wide, and the button has to be at least half of that.
    EXPECT_GE(button.width(), 84);
    EXPECT_EQ(button.pixelColor(button.rect().center()), QColor(Qt::red));
}

TEST(HeaderBar, KeepsItsNameWhenTheLogoIsNoPicture)
{
    const QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir("res"));
    QFile logo(folder.filePath("res/orvane-logo.png"));
    // The file exists and can be read but does not decode as an image, which differs from having
    // no logo at all.
    ASSERT_TRUE(logo.open(QIODevice::WriteOnly));
    ASSERT_GT(logo.write("not a picture"), 0);
    logo.close();
    const auto goBack = qScopeGuard([before = QDir::currentPath()] { QDir::setCurrent(before); });
    QDir::setCurrent(folder.path());

    const WindowRig rig;
    auto& button = rig.get<QToolButton>("logoBtn");
    EXPECT_EQ(button.text(), "Quarlyn");
    const QImage shown = button.grab().toImage();
    // The corner pixel is taken as the background, and the scan stops at the first pixel that
    // differs from it. The text property alone would not show that anything was painted.
    const QColor background = shown.pixelColor(0, 0);
    bool drawn = false;
    for (int y = 0; y < shown.height() && !drawn; ++y) {
        for (int x = 0; x < shown.width() && !drawn; ++x)
            drawn = shown.pixelColor(x, y) != background;
    }
    EXPECT_TRUE(drawn) << "the button shows nothing";
}
