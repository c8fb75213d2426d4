/*
 * Checks that a stored window rectangle ends up wholly on a screen, first as plain geometry and
 * then with a real window. The first test calls placeOnScreen with made-up screens. The other two
 * write window/rect during a restart and look at the window that opens, including one that grows
 * once its content is laid out.
 */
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
// QRect edges are inclusive: kLeft covers x 0 to 1919 and y 32 to 1079, this one x 1920 to 3199
// and y 0 to 1023. They touch without overlapping.
const QRect kRight(1920, 0, 1280, 1024);

TEST(PlaceOnScreen, MovesTheWindowWhollyOntoTheNearestScreen)
{
    // The size is kept unless it exceeds the chosen screen, and the position moves just far
    // enough. At x 1800 a width of 1000 has 120 pixels on the left screen and 880 on the right, so
    // it goes to 1920. Hanging below the right screen, a height of 800 gives y = 1024 - 800 = 224.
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
    // The left screen alone, and a window at the least size of its content, stored near the right edge.
    EXPECT_EQ(placeOnScreen({1700, 100, 788, 356}, {kLeft}), QRect(1132, 100, 788, 356));
    // The right and bottom edges set the position: 1920 - 788 = 1132 and 1080 - 356 = 724.
    EXPECT_EQ(placeOnScreen({1800, 1350, 788, 356}, {kLeft}), QRect(1132, 724, 788, 356));

    // With no screen to fit into, the rectangle comes back unchanged.
    EXPECT_EQ(placeOnScreen({5, 5, 300, 200}, {}), QRect(5, 5, 300, 200));
}

TEST(PlaceOnScreen, TheRestoredWindowShowsWhollyOnTheScreen)
{
    WindowRig rig;
    const QRect available = rig.window().screen()->availableGeometry();
    // As wide as the window can be, within its least width.
    const QSize size(available.width() - 10, available.height() / 2);
    const QRect topLeft(available.topLeft(), size);
    // bottomRight is the last pixel inside, hence the size less one. On a screen 1920 wide
    // starting at 0, the window is 1910 wide and starts at 1919 - 1909 = 10.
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
        // The header's own coordinates are relative to its parent, so it is mapped to the screen
        // before the comparison.
        EXPECT_TRUE(available.contains(QRect(header.mapToGlobal(QPoint()), header.size()))) << qPrintable(stored);
    }
}

TEST(PlaceOnScreen, AWindowThatItsContentWidensStaysOnTheScreen)
{
    WindowRig rig;
    const QRect available = rig.window().screen()->availableGeometry();
    const QSize least = rig.window().minimumSize();
    ASSERT_TRUE(available.width() > least.width() && available.height() > least.height());
    // Smaller than the content needs: 300 × 200 at 220 and at 120 pixels from the right edge (1700 and 1800 on a
    // screen 1920 wide), the second one below the screen; and half the least size in the lower right corner.
    const QSize half = least / 2 + QSize(1, 1);
    // topRight is the last pixel inside, so one is added to get the edge itself, 1920 instead of
    // 1919.
    const QPoint right = available.topRight() + QPoint(1, 0);
    const struct
    {
        const char* what;
        QRect stored;
        bool maximized;
    } cases[] = {
        {"near the right edge", {right + QPoint(-220, 100), QSize(300, 200)}, false},
        {"near the right edge, below the screen",
         {right + QPoint(-120, available.height() + 270), QSize(300, 200)},
         false},
        {"in the lower right corner", {available.bottomRight() - QPoint(half.width(), half.height()), half}, false},
        {"in the lower right corner, maximised",
         {available.bottomRight() - QPoint(half.width(), half.height()), half},
         true},
    };
    for (const auto& [what, stored, maximized] : cases) {
        rig.restart([&] {
            QSettings store;
            store.setValue("window/rect", rectText(stored));
            store.setValue("window/maximized", maximized);
        });
        QMainWindow& window = rig.window();
        // Brings the maximised case to its normal rectangle, which is what the checks below are
        // about.
        window.showNormal();
        // Until the window has taken the size that its laid out content asks for.
        ASSERT_TRUE(waitUntil([&] {
            return !window.isMaximized() && window.width() >= window.minimumSizeHint().width() &&
                   window.height() >= window.minimumSizeHint().height();
        })) << what;
        EXPECT_TRUE(available.contains(window.geometry())) << what << ": " << qPrintable(rectText(window.geometry()));
        // Growing must push the window left exactly as far as needed. A width of 788 on a screen
        // 1920 wide ends up at x 1132, flush with the edge.
        EXPECT_EQ(window.geometry().right(), available.right()) << what;
    }
}

} // namespace
