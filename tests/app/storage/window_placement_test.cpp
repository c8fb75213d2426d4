#include "app/storage/window_placement.h"
#include "app/window/header_bar.h"
#include "tests/support/printers.h"
#include "tests/support/window_rig.h"

#include <QMainWindow>
#include <QScreen>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

// A screen with a panel along its top, and a taller one to its right.
const QRect kLeft(0, 32, 1920, 1048);
const QRect kRight(1920, 0, 1280, 1024);

TEST(PlaceOnScreen, MovesTheWindowWhollyOntoTheNearestScreen)
{
    const struct
    {
        const char* what;
        QRect stored;
        QRect placed;
    } cases[] = {
        {"inside a screen", {100, 80, 1200, 800}, {100, 80, 1200, 800}},
        {"header under the panel", {100, 0, 1200, 800}, {100, 32, 1200, 800}},
        {"partly off the left edge", {-300, 100, 1200, 800}, {0, 100, 1200, 800}},
        {"on a monitor since unplugged, left", {-2500, 200, 1200, 800}, {0, 200, 1200, 800}},
        {"on a monitor since unplugged, right", {3500, 100, 1200, 800}, {2000, 100, 1200, 800}},
        {"hanging below the right screen", {2000, 500, 1000, 800}, {2000, 224, 1000, 800}},
        {"mostly on the right screen", {1800, 100, 1000, 700}, {1920, 100, 1000, 700}},
        {"below both, nearer the left one", {1500, 3000, 800, 600}, {1120, 480, 800, 600}},
        {"larger than its screen", {2000, 0, 1600, 1200}, {1920, 0, 1280, 1024}},
        {"as far as coordinates go", {32767, 32767, 32767, 32767}, {1920, 0, 1280, 1024}},
        {"far above and left", {-32767, -32767, 900, 600}, {0, 32, 900, 600}},
    };
    for (const auto& [what, stored, placed] : cases)
        EXPECT_EQ(placeOnScreen(stored, {kLeft, kRight}), placed) << what;

    EXPECT_EQ(placeOnScreen({5, 5, 300, 200}, {}), QRect(5, 5, 300, 200));
}

TEST(PlaceOnScreen, TheRestoredWindowShowsWhollyOnTheScreen)
{
    WindowRig rig;
    const QRect available = rig.window().screen()->availableGeometry();
    // As wide as the window can be, within its least width.
    const QSize size(available.width() - 10, available.height() / 2);
    const QRect topLeft(available.topLeft(), size);
    const QRect bottomRight(available.bottomRight() - QPoint(size.width() - 1, size.height() - 1), size);
    const struct
    {
        QString stored;
        QRect shown;
    } cases[] = {
        {QString("-5000,-3000,%1,%2").arg(size.width()).arg(size.height()), topLeft},
        {QString("%1,%2,%3,%4").arg(available.x()).arg(available.y() - 20).arg(size.width()).arg(size.height()),
         topLeft},
        {QString("9000,7000,%1,%2").arg(size.width()).arg(size.height()), bottomRight},
        {QString("9000,7000,%1,%2").arg(available.width() * 3).arg(available.height() * 3), available},
    };
    for (const auto& [stored, shown] : cases) {
        rig.restart([&] { QSettings().setValue("window/rect", stored); });
        EXPECT_EQ(rig.window().geometry(), shown) << qPrintable(stored);
        const HeaderBar& header = rig.get<HeaderBar>();
        EXPECT_TRUE(available.contains(QRect(header.mapToGlobal(QPoint()), header.size()))) << qPrintable(stored);
    }
}

TEST(PlaceOnScreen, AWindowThatItsContentWidensStaysOnTheScreen)
{
    WindowRig rig;
    const QRect available = rig.window().screen()->availableGeometry();
    const QSize least = rig.window().minimumSize();
    ASSERT_TRUE(available.width() > least.width() && available.height() > least.height());
    // Half as large as the content needs, in the screen's lower right corner.
    const QSize half = least / 2 + QSize(1, 1);
    const QPoint corner = available.bottomRight() - QPoint(half.width(), half.height());
    const QString stored = rectText({corner, half});
    for (const bool maximized : {false, true}) {
        rig.restart([&] {
            QSettings store;
            store.setValue("window/rect", stored);
            store.setValue("window/maximized", maximized);
        });
        rig.window().showNormal();
        ASSERT_TRUE(waitUntil([&] { return !rig.window().isMaximized(); }));
        EXPECT_TRUE(available.contains(rig.window().geometry()))
            << (maximized ? "maximised: " : "") << qPrintable(rectText(rig.window().geometry()));
    }
}

} // namespace
