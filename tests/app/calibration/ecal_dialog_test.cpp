/*
 * Runs the electronic calibration dialog against emulated modules and checks what it shows, what
 * it sends and what it measures. The fixture tests plug modules in by listing their ports, press
 * the dialog's buttons and read its status line and the commands that reached each emulator. The
 * two run tests add an emulated analyser wired to the module's network and let a whole calibration
 * take place. They then correct a known reflection with the result, since a status of "Done" alone
 * would not show that the standards were measured properly.
 */
#include "app/ui/translate.h"
#include "core/calibration/correction.h"
#include "core/calibration/one_port.h"
#include "core/device/device_service.h"
#include "tests/app/calibration/ecal_station.h"
#include "tests/support/calibration_bench.h"
#include "tests/support/complex_matchers.h"
#include "tests/support/emulated_devices.h"
#include "tests/support/log_capture.h"
#include "tests/support/morva_emulator.h"
#include "tests/support/wait.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QScopeGuard>

namespace {

using testing::Contains;

struct ECalDialogTest : testing::Test
{
    ECalDialog& open(const QStringList& pluggedIn)
    {
        // Kept in the fixture so that a test can change what is plugged in while the dialog is
        // open; Refresh then finds the new list.
        ports = pluggedIn;
        dialog.emplace(service, 10e6, 900e6, 11, emulatedModules(ports)).show();
        // Delivers the events that showing the dialog has queued, before a test looks at it.
        QCoreApplication::processEvents();
        return *dialog;
    }

    QComboBox* combo(const char* name) const { return dialog->findChild<QComboBox*>(name); }
    bool showsConnected() const { return dialog->findChild<QPushButton*>("connectButton")->isChecked(); }

    PluggedModule first;
    PluggedModule second;
    QStringList ports;
    DeviceService service;
    // Declared last and so destroyed first, while the service and the emulated modules it uses
    // still exist.
    std::optional<ECalDialog> dialog;
};

TEST_F(ECalDialogTest, SaysWhatIsMissingUntilAModuleIsPluggedIn)
{
    const ECalDialog& window = open({});
    EXPECT_EQ(statusOf(window), "No SabrelCAL on a COM port (VID 1209:4122). Plug it in and press Refresh.");
    EXPECT_FALSE(combo("port2Combo")->isVisible());
    press(window, "connectButton");
    EXPECT_EQ(statusOf(window), "No SabrelCAL found on a COM port - plug it in and press Refresh.");
    EXPECT_FALSE(showsConnected());

    ports = {first.host.portName()};
    first.emulator.script("*IDN?", QByteArrayList(2, "Toaster\r\n"));
    // Refresh connects to a lone module by itself, so the wrong identity shows up without a press
    // of Connect.
    press(window, "refreshButton");
    EXPECT_EQ(statusOf(window), "Error: " + ports[0] + " - Not a SabrelCAL device (*IDN? = \"Toaster\").");
    EXPECT_FALSE(showsConnected());

    first.emulator.script("*IDN?", {});
    // Spoils a single listing of the coefficient sets. The module connects all the same but offers
    // no set, which is what stops the calibration below.
    first.emulator.script(":COEFFicient:LIST?", {"ERROR\r\n"});
    press(window, "connectButton");
    EXPECT_TRUE(showsConnected());
    EXPECT_TRUE(statusOf(window).startsWith("Error: SabrelCAL returned ERROR"));
    press(window, "calibrateButton");
    EXPECT_EQ(statusOf(window), "No SabrelCAL coefficient set selected.");

    press(window, "refreshSetsButton");
    // The button is a toggle, and this press disconnects. The two sets read just before stay in
    // the list, so the calibration now fails for want of a connection and not of a set.
    press(window, "connectButton");
    EXPECT_EQ(combo("setCombo")->count(), 2);
    press(window, "calibrateButton");
    EXPECT_EQ(statusOf(window), "Connect SabrelCAL first");
    // Each refusal above came before any command beginning with ":PORT" was sent.
    EXPECT_THAT(first.emulator.commands(),
                testing::Not(Contains(
                    testing::ResultOf([](const QByteArray& line) { return line.startsWith(":PORT"); }, true))));
}

TEST_F(ECalDialogTest, TheModuleThatIsShownIsTheOneThatIsConnected)
{
    const ECalDialog& window = open({first.host.portName(), second.host.portName()});
    // With two modules to choose from, the dialog connects to neither until one is picked.
    EXPECT_FALSE(showsConnected());
    combo("moduleCombo")->setCurrentIndex(1);
    EXPECT_TRUE(showsConnected());

    press(window, "refreshButton");
    // Gives "Disconnected", which shows that the refresh before it had kept the connection.
    press(window, "connectButton");
    EXPECT_EQ(statusOf(window), "Disconnected");
    press(window, "refreshButton");
    EXPECT_TRUE(showsConnected());
    EXPECT_EQ(combo("moduleCombo")->currentText(), second.host.portName() + "  (SabrelCAL)");
    // One identification for the first connection and one for the reconnection: the refresh in
    // between asked nothing. The other module was listed without receiving a single command.
    EXPECT_EQ(second.emulator.commands().count("*IDN?"), 2);
    EXPECT_TRUE(first.emulator.commands().isEmpty());
}

TEST_F(ECalDialogTest, WhatTheModuleSaysIsNeitherMarkupNorTranslated)
{
    // Restores the language even if an assertion below leaves the test early.
    const auto backToEnglish = qScopeGuard([] { setLanguage(kEnglish); });
    setLanguage(languageFromCode("zh"));
    first.emulator.script("*IDN?", {"SabrelCAL,<b>7</b>\r\n"});
    // Set names that are also words of the user interface, so a translation applied to the wrong
    // text would change them. Scripted before the dialog opens, because it connects to a lone
    // module by itself.
    first.emulator.script(":COEFFicient:LIST?", {"Open,Load\r\n"});
    ECalDialog& window = open({first.host.portName()});
    ASSERT_TRUE(waitUntil([&] { return showsConnected(); }));
    retranslateWidgets(&window);

    EXPECT_EQ(statusOf(window), "已连接: SabrelCAL,<b>7</b>");
    EXPECT_EQ(window.findChild<QLabel*>("statusLabel")->textFormat(), Qt::PlainText);
    ASSERT_TRUE(service.openSimulator(SimDut::Open));
    press(window, "calibrateButton");
    // The name goes back to the module as the module spelled it, although the interface is in
    // Chinese.
    EXPECT_THAT(first.emulator.commands(), Contains(":COEFF:GET? Open P1_OPEN"));
}

TEST(ECalDialogRun, ShowsDoneOnlyWithEveryStandardSettled)
{
    // Through a test cable of 10 ns, relays whose standards read 5 %, 1 % and then 0.2 % of the way back to the
    // unterminated port in their first sweeps: each of those sweeps agrees with the one before within the change
    // threshold or within what a turning change passes for.
    constexpr double kCableSeconds = 10e-9;
    // One pass through 10 ns turns the phase by 0.89 of a turn per step of 89 MHz on the coarse
    // grid, and by about 0.3 per step of 29.9 MHz on the fine one.
    for (const auto& [points, stopHz] : {std::pair{11, 900e6}, std::pair{101, 3e9}}) {
        SCOPED_TRACE(QString("%1 points to %2 MHz").arg(points).arg(stopHz / 1e6).toStdString());
        PluggedModule module;
        module.emulator.breakBeforeMake();
        module.emulator.settleInSweeps({0.05, 0.01, 0.002});
        MeasurementRig bench;
        bench.setErrorBox(leakFreeErrors);
        bench.setNetwork(throughTestCables(module.emulator.network(1, 2), kCableSeconds));
        MorvaEmulator morva{bench};
        PtyHost morvaHost{morva};
        DeviceService service{emulatedDevices()};
        ASSERT_TRUE(service.openPort(morvaHost.portName()));

        const QStringList ports{module.host.portName()};
        ECalDialog dialog(service, 10e6, stopHz, points, emulatedModules(ports));
        dialog.show();
        // A lone module may have connected already, and pressing the toggle then would disconnect
        // it.
        if (!dialog.findChild<QPushButton*>("connectButton")->isChecked())
            press(dialog, "connectButton");
        ASSERT_TRUE(waitUntil([&] { return dialog.findChild<QPushButton*>("connectButton")->isChecked(); }));
        press(dialog, "calibrateButton");
        // Read without waiting: the press must not return before the calibration has ended.
        ASSERT_EQ(statusOf(dialog), "Done");

        // The calibration reads a known reflection at the module's port.
        const CalibrationSlot& slot = dialog.calibration();
        // Measured with the same errors and cable as the standards, so the correction has to
        // remove both and leave 0.2. A standard captured while still 0.2 % short of a change of 1
        // would be wrong by 0.002, twenty times the tolerance.
        const Sweep raw = CalibrationBench{slot.freqs, leakFreeErrors}.measure(
            throughTestCables(networks::reflections(0.2), kCableSeconds));
        const Sweep corrected = applyOnePortCalibration(raw, computeOnePortCalibration(slot), {});
        EXPECT_EQ(corrected.size(), points);
        EXPECT_THAT(sweepValues(corrected, SParam::S11), testing::Each(IsNear(0.2, 1e-4)));
    }
}

TEST(ECalDialogRun, ShowsDoneWithoutWarningsUnderNoiseCorrelatedFromPointToPoint)
{
    // Noise smoothed over five points, as a filter wider than a step leaves it: a change through two delays follows
    // it in part, as it follows a relay's last steps.
    PluggedModule module;
    MeasurementRig bench;
    bench.setErrorBox(leakFreeErrors);
    bench.setNetwork(module.emulator.network(1, 2));
    // Shared, so that copies of the callback draw from one running noise sequence instead of each
    // repeating it from the start.
    auto noise = std::make_shared<TraceNoise>(TraceNoise::Model{1e-3, TraceNoise::Colour::Smoothed, 5}, 29);
    bench.setNoise([noise](SweepPoint& raw) { noise->addTo(raw); });
    MorvaEmulator morva{bench};
    PtyHost morvaHost{morva};
    DeviceService service{emulatedDevices()};
    ASSERT_TRUE(service.openPort(morvaHost.portName()));

    const QStringList ports{module.host.portName()};
    ECalDialog dialog(service, 10e6, 3e9, 101, emulatedModules(ports));
    dialog.show();
    if (!dialog.findChild<QPushButton*>("connectButton")->isChecked())
        press(dialog, "connectButton");
    ASSERT_TRUE(waitUntil([&] { return dialog.findChild<QPushButton*>("connectButton")->isChecked(); }));
    // Starts after the connection, so that only the calibration's own messages are examined.
    const LogCapture log;
    press(dialog, "calibrateButton");
    EXPECT_EQ(statusOf(dialog), "Done");
    // "Done" does not settle it: as this warning says, a run also continues when a relay change
    // could not be confirmed.
    EXPECT_THAT(log.lines(LogLevel::Warning),
                testing::Not(Contains("SabrelCAL relay switch not confirmed; continuing with latest reading")));

    // The calibration reads a known reflection at the module's port, within what noise of 1e-3 leaves.
    const CalibrationSlot& slot = dialog.calibration();
    // No noise is added to this measurement, so what remains comes from the noisy standards. The
    // tolerance is twenty times the noise level and 200 times that of the test without noise.
    const Sweep raw = CalibrationBench{slot.freqs, leakFreeErrors}.measure(networks::reflections(0.2));
    const Sweep corrected = applyOnePortCalibration(raw, computeOnePortCalibration(slot), {});
    EXPECT_THAT(sweepValues(corrected, SParam::S11), testing::Each(IsNear(0.2, 2e-2)));
}

} // namespace
