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
#include <string>

#include <gmock/gmock.h>
#include <xcb/xcb.h>

namespace {

xcb_connection_t* server()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

template <typename Reply>
using Answer = std::unique_ptr<Reply, void (*)(void*)>;

/// Where the X server shows the widget, whatever Qt believes.
QRect onScreen(const QWidget& widget)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(server())).data->root;
    const auto window = static_cast<xcb_window_t>(widget.window()->winId());
    const Answer<xcb_translate_coordinates_reply_t> reply(
        xcb_translate_coordinates_reply(server(), xcb_translate_coordinates(server(), window, root, 0, 0), nullptr),
        std::free);
    if (!reply)
        throw std::runtime_error("The X server does not know the window");
    return {QPoint(reply->dst_x, reply->dst_y) + widget.mapTo(widget.window(), QPoint()), widget.size()};
}

/// The window manager has framed and mapped the window: the X server shows it, whatever Qt has heard of so far.
bool mapped(const QWidget& window)
{
    const Answer<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(
            server(), xcb_get_window_attributes(server(), static_cast<xcb_window_t>(window.winId())), nullptr),
        std::free);
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

/// What a user sees, and what pop-ups are placed from, agree: the window stands at this place, and Qt believes it
/// there. Qt's own word that a window is shown or moved comes before the window manager has framed and placed it, and
/// so does its belief of the place until the window manager has answered.
bool standsAt(const QWidget& window, const QPoint& place)
{
    return mapped(window) && onScreen(window).topLeft() == place && window.mapToGlobal(QPoint()) == place;
}

std::string whereIs(const QWidget& window, const QPoint& place)
{
    const QPoint shown = onScreen(window).topLeft();
    const QPoint believed = window.mapToGlobal(QPoint());
    return QString("%1 at %2,%3, believed at %4,%5, wanted at %6,%7")
        .arg(mapped(window) ? "shown" : "not shown")
        .arg(shown.x())
        .arg(shown.y())
        .arg(believed.x())
        .arg(believed.y())
        .arg(place.x())
        .arg(place.y())
        .toStdString();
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
    // Pop-ups are placed from where Qt believes the panel to be.
    ASSERT_TRUE(waitUntil([&] { return standsAt(panel, place); })) << what << ": " << whereIs(panel, place);

    for (QComboBox* box : panel.findChildren<QComboBox*>()) {
        if (!box->isVisible() || box->visibleRegion().isEmpty() || box->count() == 0)
            continue;
        box->showPopup();
        QWidget& list = *box->view()->window();
        ASSERT_TRUE(waitUntil([&] { return list.isVisible() && mapped(list); }));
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
        // Closed and opened again at once, the panel's window is framed anew while its move is still on the way.
        const QPoint to(100 + 40 * round, 50 + 20 * round);
        window.move(to);
        panel.hide();
        panel.popUpBeside(button);
        ASSERT_TRUE(waitUntil([&] { return standsAt(window, to); })) << round << ": " << whereIs(window, to);
        const QPoint place = panelPosition(panel.size(), QPoint(onScreen(*column).x(), onScreen(*button).y()),
                                           window.screen()->availableGeometry());
        ASSERT_TRUE(waitUntil([&] { return standsAt(panel, place); })) << round << ": " << whereIs(panel, place);
        box->showPopup();
        QWidget& list = *box->view()->window();
        ASSERT_TRUE(waitUntil([&] { return list.isVisible() && mapped(list); }));
        EXPECT_TRUE(opensAt(onScreen(list), onScreen(*box)))
            << round << ": list at " << onScreen(list).x() << "," << onScreen(list).y() << ", box at "
            << onScreen(*box).x() << "," << onScreen(*box).y();
        box->hidePopup();
    }
}
