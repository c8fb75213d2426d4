#include "app/ui/appearance.h"
#include "app/ui/controls.h"
#include "app/ui/theme.h"
#include "app/window/side_column.h"
#include "tests/support/window_rig.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <cstdlib>
#include <memory>
#include <stdexcept>

#include <gmock/gmock.h>
#include <xcb/xcb.h>

namespace {

/// The window manager answers at once; a wrong belief is never mended.
constexpr int kBeliefLimitMs = 5000;

/// Where the X server shows the widget, whatever Qt believes.
QRect onScreen(const QWidget& widget)
{
    xcb_connection_t* server = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(server)).data->root;
    const auto window = static_cast<xcb_window_t>(widget.window()->winId());
    const std::unique_ptr<xcb_translate_coordinates_reply_t, void (*)(void*)> reply(
        xcb_translate_coordinates_reply(server, xcb_translate_coordinates(server, window, root, 0, 0), nullptr),
        std::free);
    if (!reply)
        throw std::runtime_error("The X server does not know the window");
    return {QPoint(reply->dst_x, reply->dst_y) + widget.mapTo(widget.window(), QPoint()), widget.size()};
}

/// A list touches or covers its box: the theme's lists drop below it, or above it when the screen has no room below,
/// while the plain style lays the list over the box.
bool opensAt(const QRect& list, const QRect& box)
{
    constexpr int kSlackPx = 3;
    return list.adjusted(-kSlackPx, -kSlackPx, kSlackPx, kSlackPx).intersects(box) && list.left() < box.right() &&
           list.right() > box.left();
}

void expectEveryListAtItsBox(const WindowRig& rig, const QString& panelTitle, const QString& when)
{
    const std::string what = panelTitle.toStdString() + " " + when.toStdString();
    PanelWindow& panel = rig.panel(panelTitle);
    const QWidget& button = WindowRig::button(rig.get<SideColumn>(), panelTitle);
    const QPoint anchor(onScreen(rig.get<SideColumn>()).x(), onScreen(button).y());
    const QPoint place = panelPosition(panel.size(), anchor, button.screen()->availableGeometry());
    ASSERT_TRUE(waitUntil([&] { return onScreen(panel).topLeft() == place; })) << what << ": not beside its button";
    // Pop-ups are placed from where Qt believes the panel to be.
    ASSERT_TRUE(waitUntil([&] { return panel.mapToGlobal(QPoint()) == place; }, kBeliefLimitMs))
        << what << ": Qt believes the panel at " << panel.mapToGlobal(QPoint()).x() << ","
        << panel.mapToGlobal(QPoint()).y() << ", not at " << place.x() << "," << place.y();

    for (QComboBox* box : panel.findChildren<QComboBox*>()) {
        if (!box->isVisible() || box->visibleRegion().isEmpty() || box->count() == 0)
            continue;
        box->showPopup();
        QWidget& list = *box->view()->window();
        ASSERT_TRUE(waitUntil([&] { return list.isVisible() && list.windowHandle()->isExposed(); }));
        const QRect listRect = onScreen(list);
        const QRect boxRect = onScreen(*box);
        EXPECT_TRUE(opensAt(listRect, boxRect))
            << what << " " << box->objectName().toStdString() << ": list at " << listRect.x() << "," << listRect.y()
            << ", box at " << boxRect.x() << "," << boxRect.y();
        box->hidePopup();
        ASSERT_TRUE(waitUntil([&] { return !list.isVisible(); }));
    }
}

} // namespace

TEST(PopUps, OpenAtTheirBoxAfterEachSwitchOfThemeOrLanguage)
{
    WindowRig rig;
    auto& appearance = rig.get<Appearance>();
    const auto expectEveryList = [&](const QString& when) {
        // Opening a panel closes the one before.
        for (const QString panel : {"Stimulus", "Calibrate", "Display", "Markers", "Measure", "Device", "Files"})
            expectEveryListAtItsBox(rig, panel, when);
    };

    expectEveryList("at the start");
    rig.window().showMaximized();
    ASSERT_TRUE(waitUntil([&] { return rig.window().isMaximized(); }));
    expectEveryList("in the maximised window");
    appearance.setUiThemeChoice(Theme::Dark);
    expectEveryList("in the dark theme");
    appearance.setUiThemeChoice(Theme::Light);
    expectEveryList("in the light theme");
    appearance.setUiLanguage("zh");
    expectEveryList("in Chinese");
    rig.window().showNormal();
    ASSERT_TRUE(waitUntil([&] { return !rig.window().isMaximized(); }));
    expectEveryList("in the restored window");
}

TEST(PopUps, APanelShownAgainElsewhereOpensItsListsAtTheirBox)
{
    qApp->setStyleSheet({}); // which the window rig leaves behind
    QWidget window(nullptr, Qt::FramelessWindowHint);
    auto* layout = new QHBoxLayout(&window);
    auto* column = new QWidget;
    auto* button = new QPushButton("Panel", column);
    layout->addStretch(1);
    layout->addWidget(column);
    window.resize(600, 400);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.windowHandle()->isExposed(); }));
    PanelWindow panel("Panel", &window);
    QComboBox* box = makeCombo({{"One", 1}, {"Two", 2}});
    panel.form().add(box);

    for (int round = 0; round < 6; ++round) {
        window.move(100 + 40 * round, 50 + 20 * round);
        ASSERT_TRUE(waitUntil([&] { return onScreen(window).topLeft() == window.pos(); }));
        // Closed and opened again at once, the panel's window is framed anew while its move is still on the way.
        panel.hide();
        panel.popUpBeside(button);
        const QPoint place = panelPosition(panel.size(), QPoint(onScreen(*column).x(), onScreen(*button).y()),
                                           window.screen()->availableGeometry());
        ASSERT_TRUE(waitUntil([&] { return onScreen(panel).topLeft() == place; }))
            << round << ": the panel stands at " << onScreen(panel).x() << "," << onScreen(panel).y() << ", not at "
            << place.x() << "," << place.y();
        ASSERT_TRUE(waitUntil([&] { return panel.mapToGlobal(QPoint()) == place; }, kBeliefLimitMs)) << round;
        box->showPopup();
        QWidget& list = *box->view()->window();
        ASSERT_TRUE(waitUntil([&] { return list.isVisible() && list.windowHandle()->isExposed(); }));
        EXPECT_TRUE(opensAt(onScreen(list), onScreen(*box))) << round;
        box->hidePopup();
    }
}
