/*
 * Builds the window's top bar and decides which of its items are on show. The constructor wraps
 * each widget in a tool bar action, and followDevice() refreshes the texts whenever the connection
 * may have changed. Device news, resizes and changed item widths all end in fitTimer_, whose
 * timeout runs fitHeaderBar(). That step shows what hasUseFor() approves, hides items in the order
 * of overflow_ until the rest fits, and reports the result through fitted().
 */
#include "app/window/header_bar.h"

#include "app/calibration/calibration_badge.h"
#include "app/sweep/sweep_control.h"
#include "app/ui/appearance.h"
#include "app/ui/controls.h"
#include "app/ui/literal_text.h"
#include "app/ui/named.h"
#include "app/ui/translate.h"
#include "app/ui/window_chrome.h"
#include "core/device/device_service.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

namespace {

// Relative, so it is looked up from the working directory of the process.
constexpr char kLogoFile[] = "res/orvane-logo.png";
constexpr QSize kLogoSize(84, 22);
constexpr int kComboCharacters = 6;
constexpr int kMaxComboWidthPx = 132;

QToolButton* makeLogoButton()
{
    QToolButton* button = makeToolButton("logoBtn", "Quarlyn", "About Quarlyn");
    button->setCursor(Qt::PointingHandCursor);
    // Without a picture that can be read the button keeps its text, so that the About box can still be reached.
    if (const QPixmap logo(kLogoFile); !logo.isNull())
        button->setIcon(logo);
    return button;
}

QWidget* makeSpacer()
{
    // Takes all the width that is left over, which pushes the items added after it to the right
    // end of the bar.
    auto* spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return spacer;
}

// Returns the same combo box, so that the call can be nested in addWidget(). Without keyboard
// focus the box cannot swallow keys such as the Space and R that the sweep buttons name in their
// tool tips.
QComboBox* inHeaderStyle(QComboBox* combo, const QString& toolTip)
{
    setTranslatedToolTip(combo, toolTip);
    combo->setFocusPolicy(Qt::NoFocus);
    combo->setMinimumContentsLength(kComboCharacters);
    // The width follows the longest entry, with room for at least kComboCharacters and never more
    // than kMaxComboWidthPx, so a long language name cannot crowd the bar.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    combo->setMaximumWidth(kMaxComboWidthPx);
    return named("headerCombo", combo);
}

QToolButton* makeMenuButton(QMenu& menu)
{
    QToolButton* button = makeToolButton("headerMenuBtn", "☰", "Menu");
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(&menu);
    return button;
}

} // namespace

HeaderBar::HeaderBar(const DeviceService& service, SweepControl& sweeps, const CalibrationState& calibration,
                     Appearance& appearance, QMenu& menu, QWidget* window)
    : QToolBar("Header", window)
    , service_(service)
    , sweeps_(sweeps)
{
    setObjectName("headerBar");
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setIconSize(kLogoSize);                       // a tool bar overrules the icon size of its buttons
    setContextMenuPolicy(Qt::PreventContextMenu); // Qt's own would offer to hide the bar, close button and all
    makeDragHandle(this);

    QToolButton* logo = makeLogoButton();
    connect(logo, &QToolButton::clicked, this, &HeaderBar::aboutRequested);
    auto* badge = new CalibrationBadge(calibration, sweeps);
    connect(badge, &QPushButton::clicked, this, &HeaderBar::badgeClicked);
    connect(&appearance, &Appearance::themeChanged, badge, &CalibrationBadge::updateCalibrationBadge);

    // A widget in a tool bar is shown and hidden through the action that addWidget() returns, so
    // the actions are what has to be kept for later.
    QAction* logoItem = addWidget(logo);
    addDeviceItems();
    addSweepButtons();
    addWidget(makeSpacer());
    QAction* badgeItem = addWidget(badge);
    QAction* themeItem = addWidget(inHeaderStyle(appearance.makeThemeCombo(), "Theme"));
    QAction* languageItem = addWidget(inHeaderStyle(appearance.makeLanguageCombo(), "Language"));
    QAction* menuItem = addWidget(makeMenuButton(menu));
    addWindowButtons();
    // Filled only after all the add functions have run, because it copies pointers that are null
    // until then. The sweep information gives way first and the menu button last. The simulator
    // and window buttons are not listed, so a lack of width never hides them.
    overflow_ = {infoItem_, stateItem_, logoItem, themeItem,    languageItem,
                 badgeItem, sweepItem_, runItem_, connectItem_, menuItem};

    // No interval is set, so it is zero and the fit runs once control is back in the event loop.
    // Starting a running timer just restarts it, so a burst of requests ends in a single fit.
    fitTimer_.setSingleShot(true);
    connect(&fitTimer_, &QTimer::timeout, this, &HeaderBar::fitHeaderBar);
    // The overload without arguments is picked so that nothing the signal carries can be taken for
    // an interval. The fit asks service_.isReady() again, which decides whether Sweep and Run are
    // offered.
    connect(&service, &DeviceService::flashProgress, &fitTimer_, qOverload<>(&QTimer::start));
    connect(&service, &DeviceService::flashFinished, &fitTimer_, qOverload<>(&QTimer::start));
    // showSweepInfo() writes finished text whose words are already translated, so a new language
    // calls for composing it again.
    onRetranslate(this, [this] { followDevice(); });
}

void HeaderBar::addDeviceItems()
{
    state_ = named("headerState", makeLabel());
    stateItem_ = addWidget(state_);

    connectButton_ = named("primaryBtn", makeButton("Connect"));
    connect(connectButton_, &QPushButton::clicked, this, &HeaderBar::connectClicked);
    connectItem_ = addWidget(connectButton_);

    QPushButton* simulator = makeButton("Simulator", "Connect the built-in simulator (no hardware)");
    connect(simulator, &QPushButton::clicked, this, &HeaderBar::simulatorClicked);
    simulatorItem_ = addWidget(named("headerSimulatorButton", simulator));
}

void HeaderBar::addSweepButtons()
{
    QPushButton* sweep = named("primaryBtn", makeButton("Sweep", "Start one sweep (Space)"));
    connect(sweep, &QPushButton::clicked, &sweeps_, &SweepControl::runSweep);
    sweepItem_ = addWidget(sweep);

    QPushButton* run = named("headerRunButton", makeToggleButton("Run", "Continuous sweep (R)"));
    connect(run, &QPushButton::toggled, &sweeps_, &SweepControl::toggleContinuous);
    // The way back from the sweep control to the button. A plain setChecked() would emit toggled
    // here and call toggleContinuous() once more.
    connect(&sweeps_, &SweepControl::continuousChanged, run, [run](bool on) {
        setQuietly(run, on);
        setTranslatedText(run, on ? "Stop" : "Run");
    });
    runItem_ = addWidget(run);

    info_ = named("headerInfo", makeLabel());
    connect(&sweeps_, &SweepControl::sweepFinished, this, &HeaderBar::showSweepInfo);
    infoItem_ = addWidget(info_);
}

void HeaderBar::addWindowButtons()
{
    const auto addButton = [this](const QString& name, const QString& symbol, const QString& toolTip, auto action) {
        QToolButton* button = makeToolButton(name, symbol, toolTip);
        button->setCursor(Qt::ArrowCursor);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, action);
        addWidget(button);
        return button;
    };
    // A braced list is evaluated from left to right, so the buttons enter the bar in the order in
    // which they are listed.
    windowButtons_ = {addButton("winBtn", "—", "Minimise", [this] { window()->showMinimized(); }),
                      addButton("winBtn", "▢", "Maximise / restore", &HeaderBar::toggleMaximized),
                      addButton("winClose", "✕", "Close", [this] { window()->close(); })};
}

void HeaderBar::followDevice()
{
    const bool connected = service_.isConnected();
    if (!connected) {
        setTranslatedText(state_, "Not connected");
    } else if (service_.isSimulator()) {
        setTranslatedText(state_, "Simulator");
    } else {
        const VnaInfo info = service_.info();
        // With major 1 and minor 4 the text ends in "fw 1.4".
        setTranslatedText(state_, "{0} · fw {1}.{2}",
                          {translate(info.name), QString::number(info.fwMajor), QString::number(info.fwMinor)});
    }
    setTranslatedText(connectButton_, connected ? "Disconnect" : "Connect");
    setTranslatedToolTip(connectButton_, connected ? "Close the connection" : "Open the selected port");
    showSweepInfo();

    // Only hiding is done at once. Showing an item is left to the fit, which alone checks whether
    // there is room for it.
    for (QAction* item : {simulatorItem_, sweepItem_, runItem_, infoItem_}) {
        if (!hasUseFor(item))
            item->setVisible(false);
    }
    fitTimer_.start();
}

void HeaderBar::showSweepInfo()
{
    // One arg() call fills all four places together, so a percent sign in a translated word is not
    // taken for a place. 201 points and 50 records give "201 pts · 50 records".
    const QString text = QString("%1 %2 · %3 %4")
                             .arg(QString::number(sweeps_.lastSweep().size()), translate("pts"),
                                  QString::number(service_.linkStats().records), translate("records"));
    // The empty text does more than clear the label: hasUseFor() takes it as the sign to drop the
    // item.
    setLiteralText(info_, service_.isConnected() ? text : QString());
}

void HeaderBar::toggleMaximized()
{
    if (window()->isMaximized())
        window()->showNormal();
    else
        window()->showMaximized();
}

bool HeaderBar::event(QEvent* event)
{
    const QEvent::Type type = event->type();
    // The fit itself changes item visibility and so causes layout requests. Comparing with the
    // width hint it left behind keeps it from starting itself for ever: after a fit at 900,
    // another request at 900 is ignored, while a label that grows the hint to 930 starts a new
    // fit.
    const bool itemResized = type == QEvent::LayoutRequest && sizeHint().width() != fittedWidthHint_;
    if (itemResized || type == QEvent::Resize || type == QEvent::Show)
        fitTimer_.start();
    return QToolBar::event(event);
}

void HeaderBar::mouseDoubleClickEvent(QMouseEvent*)
{
    toggleMaximized();
}

// Judges by the state of the device alone, not by width. Items without a rule of their own, the
// window buttons among them, always count as useful.
bool HeaderBar::hasUseFor(const QAction* item) const
{
    if (item == simulatorItem_)
        return !service_.isConnected();
    if (item == sweepItem_ || item == runItem_)
        return service_.isReady();
    return item != infoItem_ || !info_->text().isEmpty();
}

void HeaderBar::fitHeaderBar()
{
    // While the bar is hidden nothing is fitted or reported. The Show event starts the timer
    // again, so a skipped fit is made up for.
    if (!isVisible())
        return;
    // Starts from every useful item, not from what the last fit left, so that a wider window gets
    // its items back.
    for (QAction* item : actions())
        item->setVisible(hasUseFor(item));
    // The hint is asked for anew in each round, as it shrinks with each hidden item. At a width of
    // 800 and a hint of 860, hiding an item that takes 70 brings it to 790, and the remaining
    // rounds change nothing.
    for (QAction* item : std::as_const(overflow_)) {
        if (sizeHint().width() > width())
            item->setVisible(false);
    }
    // Puts the items in their final places before listeners to fitted() align themselves with the
    // window buttons.
    layout()->activate();
    fittedWidthHint_ = sizeHint().width();
    emit fitted(windowButtonsPx());
}

// Relies on size hints instead of actual positions, which do not exist before the first layout. A
// right margin of 2, a spacing of 4 and three buttons of 30 give 2 + 4 * 2 + 90 = 100.
int HeaderBar::windowButtonsPx() const
{
    // As the bar lays them out: at their wished widths, its spacing apart, inside its margin.
    int px = layout()->contentsMargins().right() + layout()->spacing() * int(windowButtons_.size() - 1);
    for (const QWidget* button : windowButtons_)
        px += button->sizeHint().width();
    return px;
}
