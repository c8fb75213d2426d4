/*
 * Holds the program's features by value, so that C++ builds them in the order written and destroys
 * them in reverse. The public slots hand a request straight to one feature, and the start-up code
 * queues them for the event loop. The user's close and a termination signal both arrive at
 * `closeEvent`.
 */
#pragma once

#include "app/calibration/calibrate_panel.h"
#include "app/calibration/calibration_state.h"
#include "app/calibration/electronic_calibration.h"
#include "app/device/connection.h"
#include "app/device/device_panel.h"
#include "app/device/device_settings.h"
#include "app/device/device_tools.h"
#include "app/device/simulator_control.h"
#include "app/storage/exporter.h"
#include "app/storage/files_panel.h"
#include "app/storage/profiles.h"
#include "app/storage/session.h"
#include "app/sweep/stimulus.h"
#include "app/sweep/stimulus_panel.h"
#include "app/sweep/sweep_control.h"
#include "app/ui/appearance.h"
#include "app/ui/status_line.h"
#include "app/views/analysis.h"
#include "app/views/display_options.h"
#include "app/views/display_panel.h"
#include "app/views/display_refresh.h"
#include "app/views/limits.h"
#include "app/views/markers.h"
#include "app/views/markers_panel.h"
#include "app/views/measure_panel.h"
#include "app/views/memories.h"
#include "app/views/references.h"
#include "app/views/trace_list.h"
#include "app/window/chart_column.h"
#include "app/window/hardware.h"
#include "app/window/header_bar.h"
#include "app/window/main_menu.h"
#include "app/window/side_column.h"
#include "core/settings/settings_store.h"

#include <QMainWindow>

// A forward declaration is enough for these two, since the window keeps only pointers to them.
class ChartGrid;
class MarkerTable;

/// The program's one window. It creates the features and passes each one's news on to the others; the work is theirs.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    /// Theme and language must be in force already. `buildTime` is for the About box.
    explicit MainWindow(const QString& buildTime, const Hardware& hardware = {});
    ~MainWindow() override;

public slots:
    // `queueStartRequests` takes these slots as `void (MainWindow::*)()`, so they must keep that
    // signature. For "--sim" it queues `connectSimulator` and then `sweepOnce`, so the sweep is
    // asked for after the connect call has returned.
    void connectSimulator() { simulator_.connectSimulator(); }
    void autoConnect() { connection_.autoConnect(); }
    void sweepOnce() { sweeps_.runSweep(); }
    void armContinuous() { sweeps_.armContinuous(); }

protected:
    // A termination signal calls `close()` on the window and quits the event loop only if that
    // returns true. Ignoring the event here therefore keeps the program running in that case too.
    void closeEvent(QCloseEvent* event) override;

private:
    void arrange();
    void wireSweeps();
    void wireDevice();
    void wireStorage();
    void wireAppearance();
    void wireHeader();
    void wireLog();

    void followDevice();
    void resetViews();
    void tickShowLog(bool on);

    // Each member knows only those above it, and goes before them.
    const QString buildTime_;
    // Stands above the features, so it is built before them and is still there while their
    // destructors run.
    SettingsStore store_;
    DeviceService service_;
    StatusLine status_;
    Appearance appearance_;

    Stimulus stimulus_;
    SweepControl sweeps_;
    CalibrationState calibration_;
    ElectronicCalibration ecal_;

    TraceList traces_;
    DisplayOptions options_;
    Memories memories_;
    References references_;
    Markers markers_;
    Limits limits_;
    Analysis analysis_;

    Connection connection_;
    DeviceSettings deviceSettings_;
    SimulatorControl simulator_;
    DeviceTools tools_;
    Exporter exporter_;

    // Both pointers are initialised before `chartColumn_` is built, and they dangle once it is
    // gone. The members below the column are destroyed before it, so the charts outlast them.
    ChartGrid* charts_;        ///< belongs to `chartColumn_`
    MarkerTable* markerTable_; ///< likewise
    ChartColumn chartColumn_;
    DisplayRefresh display_;
    Profiles profiles_;
    Session session_;

    DevicePanel devicePanel_;
    StimulusPanel stimulusPanel_;
    DisplayPanel displayPanel_;
    MarkersPanel markersPanel_;
    MeasurePanel measurePanel_;
    CalibratePanel calibratePanel_;
    FilesPanel filesPanel_;

    // Keeps plain pointers to the panels given to its constructor, so it has to stay below the
    // panel members. Above them, it would outlive the panels it points to.
    SideColumn sideColumn_;
    MainMenu menu_;
    HeaderBar header_;
};
