/*
 * Checks panels that can be docked in a splitter or box layout and float as windows of their own.
 * The fixture places two hosts side by side; the tests switch them by call, drag, double click or
 * button, and then compare place, size, signals and painted pixels. Docked and floating geometry
 * are remembered apart, and much of the checking is that neither spoils the other.
 */
#include "app/ui/panel_host.h"
#include "app/ui/theme.h"
#include "tests/app/ui/pointer.h"
#include "tests/support/printers.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class PanelHosts : public testing::Test
{
protected:
    PanelHosts()
    {
        setThemeMode(Theme::Dark);
        for (PanelHost* host : {markers, analysis}) {
            host->setMinimumHeight(120);
            splitter.addWidget(host);
        }
        splitter.setGeometry(50, 50, 1000, 400);
        splitter.show();
        splitter.setSizes({700, 300});
    }

    ~PanelHosts() override
    {
        // The splitter deletes the hosts that are its children, so both are docked again before it
        // is destroyed.
        markers->setFloating(false);
        analysis->setFloating(false);
    }

    QWidget* bar() const { return markers->findChild<QWidget*>("panelBar"); }

    QToolButton* button(const QString& text) const
    {
        for (QToolButton* candidate : markers->findChildren<QToolButton*>()) {
            if (candidate->text() == text)
                return candidate;
        }
        return nullptr;
    }

    QSplitter splitter;
    PanelHost* markers = new PanelHost("Markers", new QPlainTextEdit);
    PanelHost* analysis = new PanelHost("Analysis", nullptr);
};

TEST_F(PanelHosts, DockWhereAndAsWideAsTheyWereInEitherOrder)
{
    // Read back instead of taken as 700 and 300, because the splitter's handle needs room too.
    const QList<int> sizes = splitter.sizes();
    // The host that docks first finds the other one still away, so position and widths have to
    // come out right in both orders.
    for (const bool markersFirst : {true, false}) {
        markers->setFloating(true);
        QApplication::processEvents();
        EXPECT_EQ(analysis->width(), 1000);
        analysis->setFloating(true);
        (markersFirst ? markers : analysis)->setFloating(false);
        (markersFirst ? analysis : markers)->setFloating(false);
        QApplication::processEvents();

        EXPECT_EQ(splitter.widget(0), markers);
        EXPECT_EQ(splitter.sizes(), sizes);
        EXPECT_TRUE(markers->isVisible() && !markers->isWindow());
        // Floating must not cost the host the minimum height that its owner has set.
        EXPECT_EQ(markers->minimumHeight(), 120);
        EXPECT_EQ(markers->height(), 400);
    }
}

TEST_F(PanelHosts, DockBackIntoABoxLayoutThatHasShrunk)
{
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    auto* host = new PanelHost("Log", nullptr);
    const QWidgetList rows{new QLabel, new QLabel, host, new QLabel};
    for (QWidget* row : rows)
        layout->addWidget(row);

    host->setFloating(true);
    host->setFloating(false);
    EXPECT_EQ(layout->indexOf(host), 2);

    host->setFloating(true);
    // Deleting a widget takes it out of its layout. One row is left, so the remembered index 2 is
    // past the end and the host goes last, to index 1.
    delete rows[0];
    delete rows[1];
    host->setFloating(false);
    EXPECT_EQ(layout->indexOf(host), 1);
}

TEST_F(PanelHosts, FirstFloatInTheAnchorsCornerAndLaterWhereTheyWereLeft)
{
    const QSignalSpy changes(markers, &PanelHost::floatingChanged);
    markers->setFloating(true);
    // Asking for the state it is already in must not emit the signal again.
    markers->setFloating(true);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(markers->width(), 500);
    // The gap to the anchor's corner is 10 pixels each way. QRect counts its bottom row
    // inclusively, so a height of 400 ends at 399, and 399 − 10 = 389.
    EXPECT_EQ(markers->geometry().bottomLeft(), splitter.mapToGlobal(QPoint(10, 389)));

    markers->resize(620, markers->height());
    drag(bar(), {40, -30});
    const QRect left = markers->geometry();
    // The drag adds 40 to the first gap of 10.
    EXPECT_EQ(left.x(), splitter.mapToGlobal(QPoint(50, 0)).x());
    markers->setFloating(false);
    QApplication::processEvents();
    // Position and width of the floating window stay readable while the host is docked, and the
    // next float takes them up again.
    EXPECT_EQ(markers->floatingPosition(), left.topLeft());
    EXPECT_EQ(markers->floatingWidth(), 620);
    markers->setFloating(true);
    EXPECT_EQ(markers->geometry(), left);
}

TEST_F(PanelHosts, TakeAStoredGeometry)
{
    markers->setFloatingGeometry({30, 40}, 120);
    // A stored width of 120 is raised to the minimum of 200.
    EXPECT_EQ(markers->floatingWidth(), 200);
    markers->setFloatingGeometry({30, 40}, 450);
    markers->setFloating(true);
    EXPECT_EQ(markers->pos(), QPoint(30, 40));
    // A width of 0 means that only the position changes: the 450 from before stays. On a floating
    // host this takes effect at once.
    markers->setFloatingGeometry({70, 80}, 0);
    EXPECT_EQ(markers->pos(), QPoint(70, 80));
    EXPECT_EQ(markers->width(), 450);
}

TEST_F(PanelHosts, TearOffUnderTheCursorBeyond24PixelsAndDockOnADoubleClick)
{
    // The distance counts along each axis and not as a length: (24, −24) is about 34 pixels long
    // and still does not tear the panel off.
    drag(bar(), {24, -24});
    drag(bar(), {90, 90}, Qt::RightButton);
    EXPECT_FALSE(markers->isFloating());

    const QPoint cursor = bar()->mapToGlobal(QPoint(5, 5 + 25));
    drag(bar(), {0, 25});
    ASSERT_TRUE(markers->isFloating());
    // The window jumps so that the cursor holds the bar at its middle, half of the first floating
    // width of 500.
    EXPECT_EQ(markers->pos(), cursor - QPoint(250, 11));

    // Sent to the title label, so the bar has to react to events of its children as well.
    sendMouse(markers->findChild<QLabel*>("panelBarTitle"), QEvent::MouseButtonDblClick, cursor);
    EXPECT_FALSE(markers->isFloating());
}

TEST_F(PanelHosts, AreAsTranslucentAsTheSliderSaysContentIncluded)
{
    markers->setFloating(true);
    EXPECT_EQ(markers->transparency(), 80);
    // The alpha is what the percentage leaves of 255: 80 gives 51, 90 gives 25.5 and is rounded to
    // 26, 0 gives 255.
    for (const auto& [percent, alpha] : {std::pair{80, 51}, {90, 26}, {0, 255}}) {
        markers->setTransparency(percent);
        // The point lies below the bar, within the content, which has to let through as much as
        // the rest.
        EXPECT_EQ(markers->grab().toImage().pixelColor(200, 60).alpha(), alpha);
    }
    markers->setColors(Qt::red, Qt::green);
    markers->setFloating(false);
    EXPECT_EQ(splitter.grab().toImage().pixelColor(200, 60), QColor(Qt::red));
}

TEST_F(PanelHosts, OfferOnlyTheButtonsAskedFor)
{
    const QSignalSpy closed(markers, &PanelHost::closed);
    const QSignalSpy expand(markers, &PanelHost::expandRequested);
    EXPECT_FALSE(button("✕")->isVisible() || button("▣")->isVisible());
    markers->setClosable(true);
    markers->setExpandable(true);

    // The first click floats the panel and the second docks it. Expanding is offered only while
    // docked, even though it has been allowed.
    button("⧉")->click();
    EXPECT_FALSE(button("▣")->isVisible());
    button("⧉")->click();
    EXPECT_TRUE(button("▣")->isVisible());
    button("▣")->click();
    EXPECT_EQ(expand.size(), 1);
    button("✕")->click();
    EXPECT_TRUE(markers->isHidden());
    EXPECT_EQ(closed.size(), 1);
}

} // namespace
