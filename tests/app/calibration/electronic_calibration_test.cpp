/*
 * Runs an electronic calibration through the whole program: the tests press the menu entry, work
 * in the dialog that opens and then look at corrected sweeps, stored bytes, status texts and
 * relays. The analysers and the module are emulators reached through pseudo-terminals or an
 * emulated USB transport, and they share one bench that holds the network being measured. The
 * fixture builds the program lazily from `hardware`, so a test must change that description before
 * it first connects. `inDialog` does the dialog work from a timer, because the click that opens
 * the dialog returns only after it closes. The parameterised part at the end breaks a run half way
 * and checks that the earlier calibration survives in memory and on disk.
 */
#include "app/calibration/calibration_state.h"
#include "app/calibration/electronic_calibration.h"
#include "app/device/connection.h"
#include "app/sweep/sweep_control.h"
#include "core/settings/settings_store.h"
#include "core/settings/store_keys.h"
#include "tests/app/calibration/ecal_station.h"
#include "tests/support/calibration_bench.h"
#include "tests/support/complex_matchers.h"
#include "tests/support/emulated_devices.h"
#include "tests/support/morva_emulator.h"
#include "tests/support/sabrel_emulator.h"
#include "tests/support/sabrel_hosts.h"
#include "tests/support/window_rig.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMainWindow>
#include <QProgressBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>

namespace {

using testing::Contains;
using testing::Each;

constexpr double kStartMHz = 50;
constexpr double kStopMHz = 2550;
constexpr int kPoints = 51;

/// Notes what a label reads each time it is painted.
class PaintedTexts : public QObject
{
public:
    // The filter is not a child of the label. Qt drops it when this object is destroyed, so
    // recording ends with the scope.
    explicit PaintedTexts(QLabel& label) { label.installEventFilter(this); }

    QStringList texts;

protected:
    bool eventFilter(QObject* label, QEvent* event) override
    {
        // Looks at paint events, not text changes, so a text that is set and replaced before the
        // event loop paints it is not noted. A label painted twice with one text adds it twice.
        if (event->type() == QEvent::Paint)
            texts.append(label->property("text").toString());
        // Returning true would swallow the event and the label would stay unpainted.
        return false;
    }
};

/// The whole program with two analysers to choose from, whose ports 1 and 2 are wired to ports 3 and 1 of a module.
struct ElectronicCalibrationTest : testing::Test
{
    // Port 1 of the analyser goes to module port 3 and port 2 to module port 1, the same pairing
    // that `inDialog` picks in the two combo boxes.
    ElectronicCalibrationTest()
    {
        bench.setErrorBox(leakFreeErrors);
        bench.setNetwork(module.emulator.network(3, 1));
        // The service owns the transport; `usbCable` only remembers the latest one, so a test can
        // unplug it during a run.
        hardware.service = emulatedDevices({PtyHost::linkOptions(), [this] {
                                                auto transport = std::make_unique<EmulatedSabrelTransport>(sabrel);
                                                usbCable = transport.get();
                                                return transport;
                                            }});
        // The access object keeps a reference to `modulePorts`, so clearing that list later makes
        // the module disappear.
        hardware.ecal = emulatedModules(modulePorts);
        hardware.ports.list = [this] {
            return arrangePorts({{morvaHost.portName(), {}, {}}}, {sabrel.model().serial});
        };
    }

    void connectTo(const QString& port)
    {
        // The first call builds the program from `hardware` as it is then. Later changes to timing
        // or ports would come too late.
        if (!rig)
            rig.emplace(hardware);
        auto& connection = rig->get<Connection>();
        // An open connection is closed first, so that `connectDevice` starts from a disconnected
        // state with the new port selected.
        if (connection.connected())
            connection.toggleConnect();
        connection.selectPort(port);
        rig->connectDevice();
    }

    void startWith(const QString& port)
    {
        connectTo(port);
        rig->setStimulus(kStartMHz, kStopMHz, kPoints);
    }

    /// Presses the panel's button, wires the dialog's ports, and lets `use` work in it. Closes it if it is still open.
    void inDialog(const std::function<void(ECalDialog&)>& use)
    {
        // The timer lives on this stack frame and fires while the click below runs the dialog's
        // event loop.
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            auto* dialog = rig->window().findChild<ECalDialog*>();
            // Polls every millisecond until the dialog is exposed and has found its module.
            // Working in it earlier would mean combo boxes and buttons that are not ready, and no
            // paint events.
            if (!dialog || !dialog->isVisible() || !dialog->windowHandle()->isExposed() ||
                statusOf(*dialog) == "Not connected")
                return;
            // Must come before `use`: a calibration runs the event loop, and a timer still active
            // would enter this code a second time.
            user.stop();
            dialog->findChild<QComboBox*>("port1Combo")->setCurrentText("3");
            dialog->findChild<QComboBox*>("port2Combo")->setCurrentText("1");
            use(*dialog);
            // A successful calibration has already closed the dialog by accepting it; a failed or
            // unused one leaves it open, and the outer click would never return.
            if (dialog->isVisible())
                press(*dialog, "closeButton");
        });
        user.start(1);
        rig->click("Calibrate", "Electronic calibration...");
    }

    /// Returns the dialog's last word.
    QString calibrate(const std::function<void()>& halfWay = [] {})
    {
        // `halfWay` runs inside the progress signal, in the middle of the run, when the bar
        // reaches exactly 48. The press returns once the run has ended, so the status read after
        // it is the final text.
        QString outcome;
        inDialog([&](ECalDialog& dialog) {
            QObject::connect(dialog.findChild<QProgressBar*>(), &QProgressBar::valueChanged, [&](int percent) {
                if (percent == 48)
                    halfWay();
            });
            press(dialog, "calibrateButton");
            outcome = statusOf(dialog);
        });
        return outcome;
    }

    // The network stays in place afterwards, so later sweeps see it too.
    Sweep measure(const Network& network)
    {
        bench.setNetwork(network);
        rig->sweep();
        return rig->get<CalibrationState>().correctedData();
    }

    QByteArray stored() const
    {
        // Settings still waiting to be written would be missing from the `QSettings` read below.
        rig->get<SettingsStore>().flush();
        return QSettings().value(storeKey::activeCalibration(Profile::Sabrel)).toByteArray();
    }

    // The order matters: the emulators take the bench, the hosts take the emulators, and
    // `modulePorts` needs the module's port name. Destruction runs backwards, so the program in
    // `rig` goes before the devices it talks to.
    MeasurementRig bench;
    PluggedModule module;
    QStringList modulePorts{module.host.portName()};
    SabrelEmulator sabrel{bench};
    const QString sabrelPort = usbPortText(sabrel.model().serial);
    // Atomic, so that the transport factory may set it on one thread while a test reads it on
    // another.
    std::atomic<EmulatedSabrelTransport*> usbCable = nullptr;
    MorvaEmulator morva{bench};
    PtyHost morvaHost{morva};
    Hardware hardware = noHardware();
    std::optional<WindowRig> rig;
};

TEST_F(ElectronicCalibrationTest, TwoPortsFromTheButtonToCorrectedTraces)
{
    module.emulator.setEcho(true);
    module.emulator.setRelayLag(1);
    module.emulator.breakBeforeMake();
    module.emulator.engageLate(1);
    // Without the block for ports 3 to 1, the run has to work from the one for 1 to 3.
    module.emulator.removeBlock("P31_THROUGH");
    startWith(sabrelPort);
    const auto& sweeps = rig->get<SweepControl>();
    rig->awaitSweep([&] { rig->click("Stimulus", "Continuous"); });

    QList<int> powersCdbm;
    QStringList painted;
    inDialog([&](ECalDialog& dialog) {
        // Opening the dialog pauses the continuous sweep, and it is running again once the dialog
        // has closed.
        EXPECT_FALSE(sweeps.continuous());
        dialog.findChild<QDoubleSpinBox*>("powerSpin")->setValue(-22.25);
        QObject::connect(dialog.findChild<QProgressBar*>(), &QProgressBar::valueChanged,
                         [&] { powersCdbm.append(sabrel.state().powerCdbm); });
        const PaintedTexts status(*dialog.findChild<QLabel*>("statusLabel"));
        press(dialog, "calibrateButton");
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << qPrintable(statusOf(dialog));
        painted = status.texts;
    });
    // Repaints of one text collapse into its first appearance, so the comparison still checks the
    // order of the steps.
    painted.removeDuplicates();
    EXPECT_EQ(painted,
              (QStringList{"Reading P3 OPEN...", "Reading P3 SHORT...", "Reading P3 LOAD...", "Reading P1 OPEN...",
                           "Reading P1 SHORT...", "Reading P1 LOAD...", "Reading THROUGH...", "Done"}));
    // The state counts hundredths of a dBm: -22.25 in the dialog becomes -2225.
    EXPECT_THAT(powersCdbm.mid(1), Each(-2225)); // the first step is announced before any sweep
    EXPECT_THAT(module.emulator.relays(), Each("NONE"));
    EXPECT_EQ(rig->status(), "Electronic calibration applied");
    EXPECT_FALSE(stored().isEmpty());

    const Network network = networks::asymmetric();
    bench.setNetwork(network);
    EXPECT_TRUE(sweeps.continuous());
    // A sweep under way when the network changed may hold points of both, so the second one is
    // compared.
    rig->awaitSweep();
    rig->awaitSweep();
    // The power chosen in the dialog holds for the run only.
    EXPECT_EQ(sabrel.state().powerCdbm, -1000);
    const Sweep truth = CalibrationBench{linearGrid(kStartMHz * 1e6, kStopMHz * 1e6, kPoints)}.truth(network);
    // Shows that the raw sweep is clearly wrong, so the small error below is the work of the
    // correction.
    EXPECT_GT(largestError(sweeps.lastSweep(), truth), 0.1);
    EXPECT_LT(largestError(rig->get<CalibrationState>().correctedData(), truth), 1e-6); // the link carries floats
}

TEST_F(ElectronicCalibrationTest, OnePortReadsAKnownReflectionAlsoAfterARestart)
{
    module.emulator.breakBeforeMake();
    module.emulator.engageLate(1);
    startWith(morvaHost.portName());
    rig->click("Calibrate", "Use device's own calibration"); // which the run must bypass
    rig->sweep();
    // Counts from before the run. The count never goes down, so if the run had sent out several of
    // its own sweeps as finished ones, it could not be 1 here.
    const QSignalSpy swept(&rig->get<SweepControl>(), &SweepControl::sweepFinished);
    EXPECT_EQ(calibrate(), "Done");
    ASSERT_TRUE(waitUntil([&] { return swept.count() == 1; }));
    EXPECT_FALSE(rig->get<SweepControl>().continuous());
    rig->click("Calibrate", "Use device's own calibration");

    const Sweep corrected = measure(networks::reflections(0.2));
    EXPECT_EQ(corrected.size(), kPoints);
    EXPECT_THAT(sweepValues(corrected, SParam::S11), Each(IsNear(0.2, 1e-5)));

    rig->restart();
    connectTo(morvaHost.portName());
    // Exact equality: the stored calibration must come back without any rounding.
    EXPECT_EQ(measure(networks::reflections(0.2)), corrected);
}

TEST_F(ElectronicCalibrationTest, SaysWhatItNeedsAndResumesSweepingWhenItIsClosedUnused)
{
    rig.emplace(hardware);
    auto& ecal = rig->get<ElectronicCalibration>();
    ecal.openEcal();
    EXPECT_EQ(rig->status(), "Connect a device ready to sweep");

    startWith(sabrelPort);
    rig->click("Stimulus", "Continuous");
    // Does nothing in the dialog, so `inDialog` closes it with the close button.
    inDialog([](ECalDialog&) {});
    EXPECT_TRUE(rig->get<SweepControl>().continuous());

    // Empties the list that the module access looks at, so no dialog opens and the sweep goes on
    // undisturbed.
    modulePorts.clear();
    ecal.openEcal();
    EXPECT_EQ(rig->status(), "Plug in a SabrelCAL module to use electronic calibration.");
    EXPECT_THAT(rig->log(LogLevel::Warning), Contains(rig->status()));
    EXPECT_TRUE(rig->get<SweepControl>().continuous());
}

TEST_F(ElectronicCalibrationTest, AResultIsNotAppliedToAnotherAnalyser)
{
    startWith(sabrelPort);
    inDialog([&](ECalDialog& dialog) {
        press(dialog, "calibrateButton");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // The dialog has accepted its result, but the click that opened it has not returned. A
        // different serial number connected in this gap must keep the result from being installed
        // or stored.
        sabrel.setModel({.serial = "SV0043"});
        EXPECT_TRUE(rig->get<DeviceService>().openPort(usbPortText("SV0043")));
    });
    EXPECT_FALSE(rig->get<CalibrationState>().storedCalibration());
    EXPECT_TRUE(stored().isEmpty());
}

// One way for a run to go wrong, set off by `calibrate` at 48 percent.
struct BadRun
{
    const char* name;
    std::function<void(ElectronicCalibrationTest&)> halfWay;
    const char* message; ///< how it begins
    // Whether continuous sweeping is expected to resume after the failure; it cannot when the
    // analyser is gone.
    bool analyserStays = true;
    // Starts from the program's own time-out. A case that waits for it sets a shorter one.
    int blockLineMs = ecal::Timing().blockLineMs;
};

const BadRun kBadRuns[] = {
    {"StuckRelay", [](auto& t) { t.module.emulator.jamRelay(1, "LOAD"); }, "The standards are degenerate at point 1."},
    {"CableOff",
     [](auto& t) {
         // With noise the absent transmission is small but not exactly zero, so the check has to
         // judge its size.
         t.bench.setNoise(1e-5);
         // Keeps a copy of the module's network for port 2, while port 1 sees a constant
         // reflection of 0.97 and nothing passes through.
         t.bench.setNetwork([wired = t.module.emulator.network(3, 1)](double hz) {
             return SweepPoint{hz, 0.97, {}, {}, wired(hz).s22};
         });
     },
     "The THROUGH has no usable transmission at point 1"},
    {"ThroughTimesOut",
     [](auto& t) {
         // Removes the block that could stand in for P31_THROUGH, so its time-out becomes the
         // result of the run.
         t.module.emulator.removeBlock("P13_THROUGH");
         t.module.emulator.script(":COEFF:GET? FACTORY P31_THROUGH", QByteArrayList(2, "1 0 0 1 0 1 0 0 0\r\n"));
     },
     "SabrelCAL coefficients for P31_THROUGH: Timeout", true, 100},
    {"EndlessBlock", [](auto& t) { t.module.emulator.makeEndless("P1_SHORT", "1 0 0"); },
     "SabrelCAL coefficients for P1_SHORT: Invalid SabrelCAL coefficient row 200001"},
    {"AnalyserLost", [](auto& t) { t.usbCable.load()->unplug(); },
     "Sweep error: The VNA disconnected during the calibration.", false},
};

struct ElectronicCalibrationBadRun : ElectronicCalibrationTest, testing::WithParamInterface<BadRun>
{
};

TEST_P(ElectronicCalibrationBadRun, GivesItsMessageAndLeavesTheStoredCalibrationAlone)
{
    const BadRun& run = GetParam();
    module.emulator.setRows(0, 5e9, 11);
    // Has to precede `startWith`, which builds the program from `hardware`.
    hardware.ecal.timing.blockLineMs = run.blockLineMs;
    startWith(sabrelPort);
    // A good run first, so that the failing one has something to lose.
    ASSERT_EQ(calibrate(), "Done");
    const auto& calibration = rig->get<CalibrationState>();
    const std::optional<StoredCalibration> good = calibration.storedCalibration();
    const QByteArray goodBytes = stored();
    ASSERT_TRUE(good && !goodBytes.isEmpty());

    // The failing run uses 21 points instead of 51, so anything it left behind would differ from
    // the good calibration.
    rig->setStimulus(kStartMHz, kStopMHz, 21);
    rig->click("Stimulus", "Continuous");
    EXPECT_THAT(calibrate([&] { run.halfWay(*this); }).toStdString(), testing::StartsWith(run.message));
    EXPECT_TRUE(calibration.storedCalibration() == good);
    EXPECT_TRUE(stored() == goodBytes);
    EXPECT_EQ(rig->get<SweepControl>().continuous(), run.analyserStays);
    // The relays are released after a failed run as well, even if the analyser has gone.
    EXPECT_THAT(module.emulator.relays(), Each("NONE"));

    // A new start reads the calibration from the settings, which shows that the disk was left
    // alone too.
    rig->restart();
    EXPECT_TRUE(rig->get<CalibrationState>().storedCalibration() == good);
}

INSTANTIATE_TEST_SUITE_P(Faults, ElectronicCalibrationBadRun, testing::ValuesIn(kBadRuns),
                         [](const auto& run) { return run.param.name; });

} // namespace
