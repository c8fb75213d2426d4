/*
 * Takes standards by hand through the calibration panel, on the simulator and on emulated
 * analysers, and compares corrected sweeps with networks whose answer is known. A press on a
 * standard's button starts a capture, and its sweep is staged next to the calibration in force.
 * Done solves the staged set, installs it and adds one to `commits`; Discard returns to the
 * previous set. Much of the code checks that boundary: what is pending or staged must not alter
 * the stored calibration, even across a cancelled capture, a lost device or a profile switch. The
 * rest covers the device's own calibration, the choice of error terms, translation and the panel's
 * width.
 */
#include "app/ui/theme.h"
#include "app/ui/translate.h"
#include "core/base/units.h"
#include "core/settings/settings.h"
#include "tests/app/calibration/calibrate_rig.h"
#include "tests/support/morva_emulator.h"
#include "tests/support/pty_host.h"

#include <QScrollArea>

#include <numbers>

namespace {

using testing::Contains;
using ManualCalibration = CalibrateRig;

const QString kIncomplete = "Calibration incomplete. Check the measured standards.";

// Turns the size of a reflection into a standing wave ratio: 0.2 gives 1.2 / 0.8 = 1.5. It grows
// without bound as the size nears 1.
double swr(Complex reflection)
{
    return (1 + std::abs(reflection)) / (1 - std::abs(reflection));
}

TEST_F(ManualCalibration, OpenShortLoadOnTheSimulatorGiveTheAntennasSwr)
{
    connectSimulator(SimDut::Antenna);
    setStimulus(385, 485, 101);
    const Sweep raw = sweep();
    // Without a calibration the sweep is handed on as it is, sharing its data instead of copying
    // it.
    EXPECT_TRUE(raw.isSharedWith(sweeps.lastSweep()));
    EXPECT_EQ(badge.text(), "Not calibrated");
    // The antenna has one port, so the panel offers no standards for a second.
    EXPECT_FALSE(get("port2CalGroup").isVisible());
    EXPECT_FALSE(get("calDoneButton").isEnabled());

    calibrateSimulator();
    const Sweep antenna = sweep(SimDut::Antenna);
    // Point 50 of 101 between 385 and 485 MHz is the centre, 435 MHz.
    EXPECT_NEAR(swr(antenna[50].s11), 1.316, 0.002);
    EXPECT_GT(std::abs(swr(raw[50].s11) - 1.316), 0.01);
    EXPECT_TRUE(calibration.correctedData().isSharedWith(antenna));
    EXPECT_EQ(badge.text(), "Calibrated");
    EXPECT_EQ(text("calStatusLabel"), "CAL: SOL ✓");
    EXPECT_EQ(text("loadButton"), "Load ✓");
    EXPECT_EQ(text("thruButton"), "Thru");
    EXPECT_THAT(log.lines(LogLevel::Info), Contains("Staged SHORT (101 points) — press Done (apply)"));
    EXPECT_THAT(log.lines(LogLevel::Info), Contains("Calibration applied (101 points)"));
    EXPECT_EQ(commits, 1);

    // Switching the correction off and on acts on the sweep already taken; no new one is needed.
    click("applyCalCheck");
    EXPECT_EQ(calibration.correctedData(), sweeps.lastSweep());
    EXPECT_EQ(badge.text(), "Cal off");
    click("applyCalCheck");
    EXPECT_EQ(calibration.correctedData(), antenna);

    // Twice as many intervals over the same span, so index 100 is again 435 MHz. The terms between
    // calibrated points have to be interpolated.
    stimulus.setPoints(201);
    EXPECT_NEAR(swr(sweep()[100].s11), 1.316, 0.002);
    EXPECT_EQ(badge.text(), "Interpolated");
    // 300 to 500 MHz reaches beyond the calibrated 385 to 485 on both sides.
    setStimulus(300, 500, 101);
    sweep();
    EXPECT_EQ(badge.text(), "Out of cal range");
    // Puts the sweep back on the range the calibration was made for.
    measure("calRangeButton");
    EXPECT_EQ(badge.text(), "Calibrated");

    type("s11DelaySpin", "0.000000001");
    // Reset counts as a commit, because it changes the stored calibration. The port extension is
    // separate and stays.
    click("calResetButton");
    EXPECT_EQ(commits, 2);
    EXPECT_FALSE(calibration.storedCalibration());
    EXPECT_EQ(calibration.portExtension().s11Delay, 1e-9);
    EXPECT_EQ(text("loadButton"), "Load");
    click("calRangeButton");
    EXPECT_EQ(status.text(), "No calibration range yet");
}

TEST_F(ManualCalibration, TheDemonstrationsEightCapturesGiveItsFilter)
{
    connectSimulator(SimDut::Filter, true);
    setStimulus(1700, 2700, 101);
    EXPECT_FALSE(get("enhancedCheck").isVisible());
    // Isolation comes twice and the load of port 2 not at all, so eight captures still leave one
    // standard unmeasured.
    for (const char* name : {"openButton", "shortButton", "loadButton", "port2OpenButton", "port2ShortButton",
                             "thruButton", "isolationButton", "isolationButton"})
        measure(name);
    EXPECT_EQ(text("calStatusLabel"), "CAL: none");
    EXPECT_EQ(text("port2ShortButton"), "Short ✓");
    EXPECT_EQ(text("port2LoadButton"), "Load");

    // A refused Done keeps what is staged, so measuring the one absent standard is enough for the
    // next try.
    click("calDoneButton");
    EXPECT_EQ(log.lines(LogLevel::Warning), QStringList{"The loadP2 standard was not measured."});
    EXPECT_EQ(commits, 0);

    measure("port2LoadButton");
    click("calDoneButton");
    // Point 50 lies at the centre of the range, 2200 MHz.
    const SweepPoint centre = sweep()[50];
    EXPECT_NEAR(toDb(std::abs(centre.s21)), -0.492, 0.0005);
    EXPECT_NEAR(toDb(std::abs(centre.s11)), -17.03, 0.005);
    EXPECT_EQ(text("calStatusLabel"), "CAL: 12-term SOLT ✓");
    EXPECT_EQ(text("port2LoadButton"), "Load ✓");
    EXPECT_EQ(badge.text(), "Calibrated");
    EXPECT_EQ(commits, 1);
}

TEST_F(ManualCalibration, ASabrelCalibratedWithALossyKitReturnsItsNetworkEvenIfDoneFollowsADisconnect)
{
    const CalibrationBench bench;
    analyser.setErrorBox(typicalErrors);
    connectSabrel();
    setStimulus(10, 3000, 21);
    // The panel gets the kit that the bench builds its standards from. With another kit the solved
    // terms would describe different standards.
    calibration.setKit(bench.kit);

    const Network open = bench.standard(ReflectStandard::Open);
    const Network shorted = bench.standard(ReflectStandard::Short);
    const Network load = bench.standard(ReflectStandard::Load);
    // No two neighbours use the same network, which is why the isolation sits between an open and
    // a short. A capture whose sweep equals the one before it is refused.
    const std::pair<const char*, Network> steps[] = {{"openButton", open},      {"shortButton", shorted},
                                                     {"loadButton", load},      {"port2OpenButton", open},
                                                     {"isolationButton", load}, {"port2ShortButton", shorted},
                                                     {"port2LoadButton", load}, {"thruButton", bench.thru()}};
    for (const auto& [button, network] : steps) {
        analyser.setNetwork(network);
        measure(button);
    }
    // Done solves from the staged sweeps alone, so it needs no device.
    disconnectDevice();
    click("calDoneButton");
    EXPECT_TRUE(calibration.storedCalibration().value().twelveTerm);

    analyser.setNetwork(networks::asymmetric());
    connectSabrel();
    const Sweep truth = bench.truth(networks::asymmetric());
    EXPECT_LT(largestError(calibration.correctedData(), truth), 1e-5);
    EXPECT_GT(largestError(sweeps.lastSweep(), truth), 0.1);

    // The twelve terms stay as they were solved, and the extension comes on top of them.
    const auto stored = calibration.storedCalibration();
    click("idealKitButton");
    EXPECT_EQ(calibration.storedCalibration(), stored);
    // An offset of 20 dB multiplies S21 by 10. Passing false below leaves the extension out, and
    // the plain network returns.
    type("s21OffsetSpin", "20");
    EXPECT_THAT(calibration.correctedData()[7].s21, IsNear(10.0 * truth[7].s21, 1e-4));
    EXPECT_LT(largestError(calibration.correctedSweep(sweeps.lastSweep(), false), truth), 1e-5);
}

// The network stays the same between connecting and capturing, so the captured sweep equals the
// last one. That is taken as a sign that the standard was never really measured.
TEST_F(ManualCalibration, ADeviceThatRepeatsItsLastSweepStagesNothing)
{
    connectSabrel();
    measure("openButton");
    EXPECT_EQ(status.text(), "Capture sweep did not change after the standard was selected.");
    EXPECT_EQ(log.lines(LogLevel::Warning), QStringList{status.text()});
    EXPECT_EQ(text("openButton"), "Open");
    EXPECT_TRUE(get("openButton").isEnabled());
}

TEST_F(ManualCalibration, NothingBeforeDoneTouchesTheCalibrationInForce)
{
    connectSimulator(SimDut::Antenna);
    calibrateSimulator();
    // Three things are fixed here for comparison: the stored calibration, a raw sweep and its
    // correction. Correcting that same raw sweep again shows whether the terms in force have
    // changed.
    const auto stored = calibration.storedCalibration();
    const Sweep raw = sweeps.lastSweep();
    const Sweep corrected = calibration.correctedData();
    const auto expectUntouched = [&] {
        EXPECT_EQ(calibration.storedCalibration(), stored);
        EXPECT_EQ(calibration.correctedSweep(raw, true), corrected);
        EXPECT_EQ(commits, 1);
    };

    // Not waited for, so the capture is still pending during the next checks.
    click("openButton");
    for (const char* name : {"shortButton", "calDoneButton", "calDiscardButton", "calResetButton"})
        EXPECT_FALSE(get(name).isEnabled()) << name;
    // Called directly, since the disabled button cannot be pressed; the state has to refuse as
    // well.
    calibration.applyCalStaged();
    EXPECT_EQ(status.text(), "Wait for the current sweep before capturing a standard.");
    sweeps.cancelCapture();
    awaitIdle();
    EXPECT_EQ(text("openButton"), "Open");
    expectUntouched();

    // The load is taken with a new number of points. The earlier short, which belongs to the old
    // grid, no longer counts in the staged set and loses its tick.
    stimulus.setPoints(51);
    measure("loadButton");
    type("kitSpin0", "50");
    click("calDoneButton");
    EXPECT_EQ(status.text(), kIncomplete);
    EXPECT_EQ(text("calStatusLabel"), "CAL: SOL ✓ · staged");
    EXPECT_EQ(text("shortButton"), "Short");
    EXPECT_EQ(text("loadButton"), "Load ✓");
    expectUntouched();

    click("calDiscardButton");
    EXPECT_EQ(text("openButton"), "Open ✓");
    EXPECT_EQ(text("calStatusLabel"), "CAL: SOL ✓");
    // The standards come back as they were, under the kit that the panel shows.
    EXPECT_EQ(calibration.storedCalibration().value().slot.kit, calibration.kit());
    EXPECT_EQ(calibration.summary().slot.open, stored.value().slot.open);
    // Discarding is not a commit, even though the typed kit now applies to the old standards.
    EXPECT_EQ(commits, 1);
}

/// A capacitance at the end of a lossless line of `delaySeconds` one way, in a 50 Ω system.
Network offsetOpen(double farads, double delaySeconds)
{
    // Captures by value, as the returned function outlives the parameters.
    return [=](double hz) {
        const double omega = 2 * std::numbers::pi * hz;
        // The reflection of a capacitor, (1 - jωCZ) / (1 + jωCZ) with Z = 50, always has size 1
        // and only turns the phase. 30 fF at 3 GHz give ωCZ = 0.028, a turn of about 3.2 degrees.
        const Complex capacitor = Complex(1, -omega * farads * 50) / Complex(1, omega * farads * 50);
        // The wave passes the line twice, hence the factor 2: 10 ps at 3 GHz add another 21.6
        // degrees.
        return SweepPoint{hz, capacitor * std::polar(1.0, -2 * omega * delaySeconds), {}, {}, {}};
    };
}

TEST_F(ManualCalibration, AKitTypedWhileAStandardIsStagedActsAndIsKeptAfterDiscard)
{
    const Network dut = networks::reflections({0.3, -0.2});
    const Network open = offsetOpen(30e-15, 10e-12);
    analyser.setErrorBox(typicalErrors);
    MorvaEmulator morva(analyser);
    const PtyHost host(morva);
    setStimulus(10, 3000, 21);
    connectPort(host.portName(), Profile::Morva);
    for (const auto& [button, standard] : {std::pair{"openButton", open},
                                           {"shortButton", networks::reflections(-1)},
                                           {"loadButton", networks::reflections(0)}}) {
        analyser.setNetwork(standard);
        measure(button);
    }
    click("calDoneButton");
    analyser.setNetwork(dut);
    sweep();
    Sweep truth;
    // Uses the frequencies of the sweep itself, so both sides are compared at the same points.
    for (const SweepPoint& point : sweeps.lastSweep())
        truth.append(dut(point.freq));
    // The ideal kit takes the real open for a plain one.
    EXPECT_GT(largestError(calibration.correctedData(), truth), 0.05);

    // Stages the same open again, so the typing below happens while a capture waits for Done or
    // Discard.
    analyser.setNetwork(open);
    measure("openButton");
    // The boxes take picoseconds and femtofarads: 10 and 30 describe the open built from 10e-12 s
    // and 30e-15 F above.
    type("kitSpin4", "10");
    type("kitSpin0", "30");
    int edits = 0;
    QObject::connect(&calibration, &CalibrationState::edited, [&] { ++edits; });
    click("calDiscardButton");
    analyser.setNetwork(dut);
    sweep();

    EXPECT_EQ(value("kitSpin0"), 30);
    EXPECT_EQ(value("kitSpin4"), 10);
    EXPECT_EQ(badge.text(), "Calibrated");
    // The old standards are solved again with the typed kit, so the error falls from over 0.05 to
    // under 0.001.
    EXPECT_LT(largestError(calibration.correctedData(), truth), 1e-3);
    // The kept kit is announced once when the discard brings it into force; the sweep after it
    // adds nothing.
    EXPECT_EQ(edits, 1);
    const StoredCalibration kept = calibration.profileCalibration().value();
    EXPECT_EQ(kept.slot.kit, calibration.kit());

    // As the next start or a switch back brings it.
    calibration.restoreCalibration(Profile::Kestel, std::nullopt);
    // The restored calibration carries its kit along, so the boxes and the correction both return.
    calibration.restoreCalibration(Profile::Morva, kept);
    EXPECT_EQ(value("kitSpin0"), 30);
    EXPECT_EQ(value("kitSpin4"), 10);
    EXPECT_LT(largestError(calibration.correctedData(), truth), 1e-3);
}

TEST_F(ManualCalibration, ASecondCaptureReplacesThePendingOneAndPort2NeedsATwoPortDevice)
{
    // No device is connected yet, so the request has no effect.
    calibration.captureStandard(StandardIndex::Open);
    connectSimulator(SimDut::Short);
    // The simulated short has one port, so a standard for port 2 is refused and staging does not
    // begin.
    calibration.captureStandard(StandardIndex::OpenPort2);
    EXPECT_FALSE(calibration.summary().staging);

    calibration.captureStandard(StandardIndex::Open);
    // Comes while the open is pending and takes its place. Only S is staged in the end, and giving
    // up the first capture logs no warning.
    calibration.captureStandard(StandardIndex::Short);
    awaitIdle();
    EXPECT_EQ(text("calStatusLabel"), "CAL: S (incomplete) · staged");
    EXPECT_EQ(badge.text(), "Cal incomplete");
    EXPECT_EQ(log.lines(LogLevel::Warning), QStringList());
}

TEST_F(ManualCalibration, ACapturePendingAtAProfileSwitchNeverReachesTheOtherProfile)
{
    connectSimulator(SimDut::Open);
    click("openButton");
    // The switch happens before the sweep for the open has finished. Its result belongs to the old
    // profile and is dropped when it arrives.
    calibration.restoreCalibration(Profile::Kestel, benchCalibration());
    awaitIdle();
    EXPECT_EQ(calibration.summary().slot, benchCalibration().slot);
    EXPECT_EQ(calibration.storedCalibration(), benchCalibration());
    EXPECT_FALSE(calibration.summary().staging);
    EXPECT_EQ(commits, 0);

    // A profile with nothing stored begins with the ideal kit and no extension instead of
    // inheriting those of the profile before.
    calibration.restoreCalibration(Profile::Morva, std::nullopt);
    EXPECT_FALSE(calibration.storedCalibration());
    EXPECT_EQ(text("kitLabel"), "Coefficients: Ideal");
    EXPECT_EQ(value("kitSpin0"), 0);
    EXPECT_EQ(value("s11ExtensionSpin"), 0);
    type("s21DelaySpin", "0.000000002");
    EXPECT_EQ(calibration.portExtension(), PortExtension{.s21Delay = 2e-9});
}

TEST_F(ManualCalibration, TwelveTermsActOnlyInTheSabrelProfileAndAOnePortResultDropsThem)
{
    const CalibrationBench bench;
    const Sweep raw = bench.measure(networks::asymmetric());
    calibration.restoreCalibration(Profile::Morva, twoPortCalibration());
    // In the Morva profile the stored twelve terms are not applied, so S22 stays raw. The Sabrel
    // profile uses the same terms in full.
    EXPECT_EQ(calibration.correctedSweep(raw, false)[3].s22, raw[3].s22);
    calibration.restoreCalibration(Profile::Sabrel, twoPortCalibration());
    EXPECT_LT(largestError(calibration.correctedSweep(raw, false), bench.truth(networks::asymmetric())), 1e-9);

    CalibrationSlot measured = bench.slot();
    measured.kit = idealKit();
    // No twelve-term result is passed, so the old one has to go: it would otherwise outrank the
    // new standards.
    calibration.installElectronicCalibration(measured, std::nullopt);
    const StoredCalibration stored = calibration.storedCalibration().value();
    EXPECT_FALSE(stored.twelveTerm);
    // The new slot brought the ideal kit along, but the kit in force stays, as does the
    // correction.
    EXPECT_EQ(stored.slot.kit, benchCalibration().slot.kit);
    EXPECT_EQ(stored.correction, benchCalibration().correction);
    EXPECT_EQ(commits, 1);
}

TEST_F(ManualCalibration, EnhancedResponseAlwaysEndsUpInTheTerms)
{
    const auto enhancedTerms = [this] { return calibration.storedCalibration().value().slot.enhanced; };
    connectSimulator(SimDut::Open);
    calibration.restoreCalibration(Profile::Morva, benchCalibration());
    EXPECT_TRUE(checked("enhancedCheck"));
    // With nothing staged, the option takes effect in the stored terms at once.
    click("enhancedCheck");
    EXPECT_FALSE(enhancedTerms());

    measure("openButton");
    // While a capture is staged, the box changes but the terms in force do not. Discard then
    // solves them with the box as it stands.
    click("enhancedCheck");
    EXPECT_FALSE(enhancedTerms());
    click("calDiscardButton");
    EXPECT_TRUE(enhancedTerms());

    // Default settings have the option off, and the recomputation carries that into the terms.
    calibration.applySettings({});
    calibration.recomputeCalibration();
    EXPECT_FALSE(enhancedTerms());
}

TEST_F(ManualCalibration, TheDevicesOwnCalibrationReplacesOursAndOutlastsAPulledCable)
{
    const CalibrationBench bench;
    const Network antenna = networks::reflections({0.3, -0.2});
    analyser.setErrorBox(typicalErrors);
    analyser.setNetwork(antenna);
    MorvaEmulator morva(analyser);
    const PtyHost host(morva);
    setStimulus(10, 3000, 21);
    calibration.restoreCalibration(Profile::Morva, StoredCalibration{bench.slot(), {}, {}});
    connectPort(host.portName(), Profile::Morva);
    // Both calibrations have to bring back the same antenna, so the other checks tell which of
    // them is acting.
    const auto readsTheAntenna = [&] { return largestError(calibration.correctedData(), bench.truth(antenna)) < 1e-3; };
    EXPECT_TRUE(readsTheAntenna());

    measure("deviceCalCheck");
    EXPECT_TRUE(readsTheAntenna());
    // Ours is not applied on top: the device's sweep already is the result, and correcting it
    // twice would spoil it.
    EXPECT_EQ(calibration.correctedData(), sweeps.lastSweep());
    EXPECT_EQ(badge.text(), "Device cal");
    EXPECT_FALSE(get("applyCalCheck").isEnabled());

    measure("loadButton");
    // The staged value is the raw one, error box included. A standard has to be captured with the
    // device's correction out of the way, or the solved terms would describe what it leaves over.
    EXPECT_THAT(calibration.summary().slot.load.value(5), IsNear(bench.measure(antenna)[5].s11, 1e-3));
    click("calDiscardButton");

    disconnectDevice();
    EXPECT_TRUE(calibration.calDevice());
    EXPECT_TRUE(get("deviceCalCheck").isVisible());
    connectPort(host.portName(), Profile::Morva);
    // Turns the device's calibration off again. The corrected sweep then differs from the received
    // one, because our terms are back in use.
    measure("deviceCalCheck");
    EXPECT_TRUE(readsTheAntenna());
    EXPECT_NE(calibration.correctedData(), sweeps.lastSweep());

    // Switched back while the result of the first switch is still on its way.
    click("deviceCalCheck");
    service.batteryVoltage();
    measure("deviceCalCheck");
    EXPECT_TRUE(readsTheAntenna());

    measure("deviceCalCheck");
    // This analyser has no calibration of its own to offer, so the choice is dropped and its box
    // hidden.
    connectSabrel();
    EXPECT_FALSE(calibration.calDevice());
    EXPECT_FALSE(get("deviceCalCheck").isVisible());
    get("deviceCalCheck").setProperty("checked", true);
    // Even when set from code, the hidden box falls back to unchecked and the status line says
    // why.
    EXPECT_FALSE(checked("deviceCalCheck"));
    EXPECT_EQ(status.text(), "This device cannot report its own calibration");
}

TEST_F(ManualCalibration, MarkedButtonsAndComposedTextsFollowTheLanguage)
{
    connectSimulator(SimDut::Open);
    measure("openButton");
    setLanguage(languageFromCode("zh"));
    // The tick and the staged mark are joined to translated words, so retranslating must rebuild
    // the whole text, not look up the finished one.
    retranslateWidgets(&panel);
    retranslateWidgets(&badge);
    EXPECT_EQ(text("openButton"), "开路 ✓");
    // The English source text is kept without the tick; that is what the next translation starts
    // from.
    EXPECT_EQ(englishText(&get("openButton")), "Open");
    EXPECT_EQ(text("calStatusLabel"), "校准：O（未完成） · 已暂存");
    EXPECT_TRUE(badge.toolTip().endsWith("  —  校准状态 - 单击以打开“校准”面板"));
    click("calDiscardButton");
    EXPECT_EQ(text("openButton"), "开路");
}

TEST_F(ManualCalibration, ThePanelNeedsNoSidewaysScrollingInAnyLanguage)
{
    setThemeMode(Theme::Dark);
    connectSimulator(SimDut::Filter, true);
    StoredCalibration stored = twoPortCalibration();
    // A name of 200 wide letters would stretch the panel if a label or an edit box asked for its
    // full width.
    stored.slot.kit.name = QString(200, 'W');
    calibration.restoreCalibration(Profile::Sabrel, stored);
    type("calSlotNameEdit", stored.slot.kit.name);
    get("deviceCalCheck").show();
    get("enhancedCheck").show();

    const auto& area = get<QScrollArea>({});
    for (int language = 0; language < languageTable().size(); ++language) {
        setLanguage(language);
        retranslateWidgets(&panel);
        // Lets the layout take in the new texts before widths are measured.
        QCoreApplication::processEvents();
        // The contents scroll sideways once their smallest width exceeds the visible area, so this
        // is checked for each language in the table.
        EXPECT_LE(area.widget()->minimumSizeHint().width(), area.viewport()->width())
            << qPrintable(languageCode(language));
    }
    // The width must not have been gained by letting the panel itself grow.
    EXPECT_EQ(panel.width(), 400);
}

} // namespace
