/*
 * Owns the parts of the program as members and connects them, holding little logic itself. The
 * constructor builds the parts, lays out the window, makes the connections and only then starts
 * the connection and restores the session. Later changes of device pass through followDevice(),
 * which updates profile, models and views in a fixed order. Closing and destruction first undo
 * full screen, open panels and floating panels, while everything is still alive.
 */
#include "app/window/main_window.h"

#include "app/ui/theme.h"
#include "app/ui/translate.h"
#include "app/ui/window_chrome.h"
#include "app/views/analysis_view.h"
#include "app/views/chart_grid.h"
#include "app/views/marker_table.h"
#include "app/window/about_box.h"
#include "app/window/stall_probe.h"
#include "core/base/log.h"
#include "core/settings/store_keys.h"

#include <QApplication>
#include <QHBoxLayout>

namespace {

constexpr int kFrameLines = 1;
constexpr int kGripPx = 16;
constexpr int kGripMarginPx = 2;

} // namespace

// Many members take references to others, and C++ initialises them in the order of their
// declaration, whatever the order of this list. A member that is used during another's
// construction must therefore be declared before it: appearance_, for one, is given the stored
// language, or "auto" if there is none, and so needs store_ to be ready.
MainWindow::MainWindow(const QString& buildTime, const Hardware& hardware)
    : QMainWindow(nullptr, Qt::FramelessWindowHint)
    , buildTime_(buildTime)
    , store_(this)
    , service_(hardware.service, this)
    , status_(this)
    , appearance_(store_.value(storeKey::kLanguage, "auto").toString(), this)
    , stimulus_(service_, this)
    , sweeps_(service_, stimulus_, status_, this)
    , calibration_(service_, sweeps_, status_, this)
    , ecal_(service_, stimulus_, sweeps_, calibration_, status_, hardware.ecal, this)
    , traces_(service_, this)
    , options_(this)
    , memories_(calibration_, this)
    , references_(status_, this)
    , markers_(stimulus_, traces_, calibration_, this)
    , limits_(traces_, calibration_, this)
    , analysis_(calibration_, markers_, this)
    , connection_(service_, sweeps_, status_, hardware.ports, hardware.dfu, this)
    , deviceSettings_(service_, this)
    , simulator_(service_, connection_, stimulus_, sweeps_, status_, this)
    , tools_(service_, sweeps_, status_, hardware.dfu, this)
    , exporter_(sweeps_, calibration_, status_, this)
    , charts_(new ChartGrid(traces_, options_, memories_, references_, markers_, limits_))
    , markerTable_(new MarkerTable(markers_, traces_, options_))
    , chartColumn_(charts_, markerTable_, new AnalysisView(analysis_))
    , display_(service_, stimulus_, sweeps_, calibration_, *charts_, markers_, analysis_, limits_, this)
    , profiles_(store_, service_, stimulus_, sweeps_, calibration_, status_,
                {&stimulus_, &calibration_, &deviceSettings_, &traces_, &options_, &markers_, &analysis_, &exporter_,
                 &appearance_, &limits_, charts_},
                this)
    , session_(
          store_, profiles_,
          {*charts_, chartColumn_, chartColumn_.markersHost(), chartColumn_.analysisHost(), chartColumn_.logHost()},
          this)
    , devicePanel_(service_, connection_, simulator_, deviceSettings_, tools_, status_, this)
    , stimulusPanel_(stimulus_, sweeps_, this)
    , displayPanel_(*charts_, traces_, options_, memories_, references_, this)
    , markersPanel_(markers_, traces_, *markerTable_, stimulus_, sweeps_, calibration_, this)
    , measurePanel_(analysis_, limits_, traces_, stimulus_, this)
    , calibratePanel_(service_, stimulus_, sweeps_, calibration_, ecal_, status_, this)
    , filesPanel_(exporter_, profiles_, references_, appearance_, this)
    , sideColumn_({&stimulusPanel_, &calibratePanel_, &displayPanel_, &markersPanel_, &measurePanel_, &devicePanel_,
                   &filesPanel_})
    , menu_(exporter_, connection_, tools_, options_, this)
    , header_(service_, sweeps_, calibration_, appearance_, menu_, this)
{
    arrange();
    wireSweeps();
    wireDevice();
    wireStorage();
    wireAppearance();
    wireHeader();
    wireLog();
    if (timingLogEnabled())
        startStallProbe(this);

    // Starts only now that the connections are made, so that nothing emitted from here on goes
    // unheard. followDevice() then gives every part its first state, and restoreSession() comes
    // last because it reports the log's visibility through a signal that wireLog() has connected.
    connection_.start();
    followDevice();
    calibratePanel_.loadCalSlotStore();
    session_.restoreSession();
}

// Repeats most of closeEvent(), since a window can be destroyed without ever having been closed.
MainWindow::~MainWindow()
{
    // Each of these sends news, which must not reach a window that is half gone.
    charts_->leavePaneFullscreen();
    sideColumn_.hidePanels();
    chartColumn_.dockFloatingPanels();
    service_.shutdown();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    charts_->leavePaneFullscreen();
    sideColumn_.hidePanels();
    // Comes before the docking, so that the session finishes while floating panels are still as
    // the user left them.
    session_.finish();
    // A floating panel is a window of its own and would otherwise stay behind on the screen.
    chartColumn_.dockFloatingPanels();
    QMainWindow::closeEvent(event);
}

void MainWindow::arrange()
{
    // A frameless window draws no title, but the desktop still lists it by this name.
    setWindowTitle("Quarlyn");
    addToolBar(&header_);
    setCentralWidget(new QWidget);
    auto* layout = new QHBoxLayout(centralWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // With the only stretch factor, the charts take all the extra width. The layout gives both
    // columns a new parent although they are members; that works because members are destroyed
    // before the base class deletes its children, and leave their parent as they go.
    layout->addWidget(&chartColumn_, 1);
    layout->addWidget(&sideColumn_);
    addSizeGrip(this, kGripPx, kGripMarginPx);
    addWindowFrame(this, kFrameLines);
}

void MainWindow::wireSweeps()
{
    connect(&stimulus_, &Stimulus::logarithmicSelected, &options_, [this] { options_.applyLogX(true); });
    connect(&sweeps_, &SweepControl::continuousChanged, charts_, &ChartGrid::setContinuous);
    connect(charts_, &ChartGrid::panesRebuilt, &sweeps_, &SweepControl::deferNextSweep);
    // `display_` has listened first, so the result is on screen by now.
    connect(&sweeps_, &SweepControl::sweepFinished, this, [this](bool ok) {
        // During continuous sweeping this is skipped, as it would update every panel after each
        // sweep. A single sweep can afford it.
        if (!sweeps_.continuous() && service_.isConnected())
            followDevice();
        // A failed sweep is not saved.
        if (ok)
            exporter_.autoSaveSweep();
    });
}

void MainWindow::wireDevice()
{
    // The order counts: the profile is chosen first, then the calibration follows the device, and
    // only after that does calDevice() give the value that the device settings need.
    connect(&connection_, &Connection::deviceOpened, this, [this] {
        profiles_.followDevice();
        calibration_.followDevice();
        deviceSettings_.applyDeviceSettings(calibration_.calDevice());
    });
    connect(&connection_, &Connection::deviceChanged, this, &MainWindow::followDevice);
    connect(&connection_, &Connection::deviceLost, &display_, &DisplayRefresh::refreshDisplay);
    connect(&connection_, &Connection::firmwareUpdateNeeded, &tools_, &DeviceTools::openFirmwareWindow);
    connect(&connection_, &Connection::dfuDeviceFound, &tools_, &DeviceTools::openDfuWindow);
}

void MainWindow::wireStorage()
{
    connect(&calibration_, &CalibrationState::committed, &profiles_, &Profiles::storeActiveCalibration);
    connect(&profiles_, &Profiles::resetRequested, this, &MainWindow::resetViews);
    // Same order as for a newly opened device, without choosing the profile, since its settings
    // are what has just been replaced. followDevice() then passes the news on to the rest.
    connect(&profiles_, &Profiles::deviceSettingsReplaced, this, [this] {
        calibration_.followDevice();
        deviceSettings_.applyDeviceSettings(calibration_.calDevice());
        followDevice();
    });
    connect(&profiles_, &Profiles::settingsApplied, &display_, &DisplayRefresh::refreshDisplay);
    connect(charts_, &ChartGrid::layoutChanged, &session_, &Session::scheduleSessionSave);
    connect(&chartColumn_, &ChartColumn::arrangementChanged, &session_, &Session::scheduleSessionSave);
}

void MainWindow::wireAppearance()
{
    connect(&appearance_, &Appearance::languageChosen, &profiles_, &Profiles::storeLanguage);
    connect(&appearance_, &Appearance::languageChanged, this, [this] {
        // The refresh comes last, when the texts of both the window and the floating panels are
        // already in the new language.
        retranslateWidgets(this);
        chartColumn_.retranslateFloatingPanels();
        display_.refreshDisplay();
    });
    connect(&appearance_, &Appearance::themeChanged, this, [this](Theme theme) {
        // Stored on every change of theme, while the language is stored only when it is chosen.
        store_.setValue(storeKey::kTheme, themeCode(theme));
        charts_->refreshStyle();
        markerTable_->restyle();
        chartColumn_.restyle();
        update();
    });
}

void MainWindow::wireHeader()
{
    const auto about = [this] { showAbout(this, buildTime_); };
    connect(&header_, &HeaderBar::aboutRequested, this, about);
    connect(&header_, &HeaderBar::connectClicked, &connection_, &Connection::toggleConnect);
    connect(&header_, &HeaderBar::simulatorClicked, this, &MainWindow::connectSimulator);
    connect(&header_, &HeaderBar::badgeClicked, &sideColumn_, [this] { sideColumn_.togglePanel(calibratePanel_); });
    connect(&header_, &HeaderBar::fitted, &sideColumn_, &SideColumn::alignWithWindowButtons);
    sideColumn_.alignWithWindowButtons(header_.windowButtonsPx()); // before the window is placed at its size
    // The badge toggles its panel, but a request from the charts wants the panel open, even if it
    // is open already.
    connect(charts_, &ChartGrid::displayPanelRequested, &sideColumn_, [this] { sideColumn_.openPanel(displayPanel_); });

    connect(&menu_, &MainMenu::aboutRequested, this, about);
    connect(&menu_, &MainMenu::floatMarkersRequested, &chartColumn_, &ChartColumn::toggleMarkersFloating);
    connect(&menu_, &MainMenu::floatLogRequested, &chartColumn_, &ChartColumn::toggleLogFloating);
    connect(&menu_, &MainMenu::quitRequested, this, [this] {
        // close() runs closeEvent(), so the session is finished before the program ends, and it
        // returns false if the window stays open. The explicit quit does not depend on whether
        // other windows are still open.
        if (close())
            QApplication::quit();
    });
}

void MainWindow::wireLog()
{
    connect(&menu_, &MainMenu::showLogToggled, &chartColumn_, &ChartColumn::setLogVisible);
    connect(&devicePanel_, &DevicePanel::showLogToggled, &chartColumn_, &ChartColumn::setLogVisible);
    // The log is already hidden at this point, so only the ticks remain to be cleared.
    connect(&chartColumn_, &ChartColumn::logClosed, this, [this] { tickShowLog(false); });
    connect(&session_, &Session::logVisibilityRestored, this, &MainWindow::tickShowLog);
}

// Runs at start, on a change of device, after a single sweep and after settings are replaced, so
// it must bear being repeated for the same device or for none.
void MainWindow::followDevice()
{
    // The profile comes first: the device's limits must cut its own settings, never those of the family before.
    profiles_.followDevice();
    stimulus_.applyStimulusLimits();
    traces_.followDevice();
    calibration_.followDevice();
    // From here on come the views, which show what the models above have just taken over.
    calibratePanel_.followDevice();
    devicePanel_.followDevice();
    menu_.followDevice();
    header_.followDevice();
}

void MainWindow::resetViews()
{
    traces_.setActiveTrace(0);
    memories_.clearAll();
    references_.clearAll();
    charts_->setMaximizedSlot(-1);
    options_.setTimeDomain({});
    markers_.resetSelection();
    // Docked first, so that a floating log is back in its place before it is hidden.
    chartColumn_.dockFloatingPanels();
    chartColumn_.setLogVisible(false);
    // Hiding the log from code is not the user's own closing that logClosed() reports, so the
    // ticks are cleared by hand.
    tickShowLog(false);
}

// Changes the ticks only, not the log itself; callers see to its visibility. The menu entry
// listens for clicks, so ticking it does not lead back to setLogVisible().
void MainWindow::tickShowLog(bool on)
{
    menu_.setShowLog(on);
    devicePanel_.setShowLog(on);
}
