/*
 * Checks two sections of the calibration panel: the one that edits the calibration kit's
 * coefficients and the one that moves the reference plane by a delay per trace. The tests type
 * into the panel's boxes or press its buttons, then compare the calibration state with what the
 * boxes and labels show. They also go the other way, changing the state directly and reading the
 * boxes. Files, warnings and confirmations pass through `prompts`, which holds the answers a test
 * has prepared and what was shown.
 */
#include "core/base/units.h"
#include "core/files/calkit_file.h"
#include "tests/app/calibration/calibrate_rig.h"

#include <QLabel>

namespace {

using KitSectionTest = CalibrateRig;
using PortExtensionSectionTest = CalibrateRig;

TEST_F(KitSectionTest, EachBoxEditsItsOwnCoefficient)
{
    // Box i gets i + 0.5, so every coefficient has a value of its own and two crossed boxes would
    // show. Box 12, for example, becomes the load's resistance of 12.5.
    for (int i = 0; i < 19; ++i)
        type(QString("kitSpin%1").arg(i), QString("%1.5").arg(i));
    click("loadCFirstCheck");
    // The boxes run through the open (0 to 5), the short (6 to 11), the load (12 to 16) and the
    // thru (17 and 18).
    const CalKit expected{"Custom",
                          {.c0 = 0.5, .c1 = 1.5, .c2 = 2.5, .c3 = 3.5, .delayPs = 4.5, .loss = 5.5},
                          {.l0 = 6.5, .l1 = 7.5, .l2 = 8.5, .l3 = 9.5, .delayPs = 10.5, .loss = 11.5},
                          {.r = 12.5, .lPh = 13.5, .cParallel = 14.5, .cFirst = false, .delayPs = 15.5, .loss = 16.5},
                          {.delayPs = 17.5, .loss = 18.5}};
    EXPECT_EQ(calibration.kit(), expected);
    EXPECT_EQ(text("kitLabel"), "Coefficients: Custom");

    click("idealKitButton");
    EXPECT_EQ(calibration.kit(), idealKit());
    EXPECT_EQ(value("kitSpin12"), 50);
    EXPECT_TRUE(checked("loadCFirstCheck"));
    EXPECT_EQ(text("kitLabel"), "Coefficients: Ideal");
}

TEST_F(KitSectionTest, TheRightKitMendsACalibrationAndAnAbsurdOneDoesNotLoseIt)
{
    CalibrationBench bench;
    bench.kit = genericSmaKit();
    CalibrationSlot slot = bench.slot();
    // The standards were measured with one kit and are solved with another, which gives the error
    // that the first expectation looks for.
    slot.kit = idealKit();
    calibration.restoreCalibration(Profile::Morva, StoredCalibration{slot, {}, {}});
    const Sweep raw = bench.measure(networks::reflections(0.5));
    const auto error = [&] { return std::abs(calibration.correctedSweep(raw, true).last().s11 - 0.5); };
    EXPECT_GT(error(), 0.01);

    // The standards are solved again with the typed coefficient at once, without a new
    // measurement.
    type("kitSpin0", "50");
    EXPECT_LT(error(), 1e-9);
    EXPECT_EQ(calibration.storedCalibration().value().slot.kit.open.c0, 50);

    // The thru's delay plays no part in a reflection correction, so this is still a usable kit.
    type("kitSpin17", "1000");
    const auto usable = calibration.storedCalibration();
    get("kitSpin18").setProperty("value", 1e9);
    EXPECT_EQ(badge.text(), "Cal incomplete");
    // With no solvable terms the sweep passes through uncorrected, while the stored calibration
    // stays at the last kit that worked.
    EXPECT_EQ(calibration.correctedSweep(raw, true), raw);
    EXPECT_EQ(calibration.storedCalibration(), usable);
    type("kitSpin18", "0");
    EXPECT_LT(error(), 1e-9);
}

TEST_F(KitSectionTest, AKitSurvivesExportAndImportAndABadFileChangesNothing)
{
    type("kitSpin10", "31.785");
    const CalKit edited = calibration.kit();
    prompts.paths = {folder.filePath("kit.calkit")};
    click("exportKitButton");
    EXPECT_EQ(prompts.shown.last().text, "Quarlyn-coeffs.calkit");
    click("idealKitButton");
    prompts.paths = {folder.filePath("kit.calkit")};
    click("importKitButton");
    // Exact equality, so the file must carry 31.785 without rounding.
    EXPECT_EQ(calibration.kit(), edited);
    EXPECT_EQ(value("kitSpin10"), 31.785);

    // The two files fail differently: broken JSON raises a warning, and a file that cannot be
    // opened only sets the status line.
    prompts.paths = {writeFile("bad.calkit", "{"), folder.filePath("missing")};
    click("importKitButton");
    click("importKitButton");
    EXPECT_EQ(prompts.warnings(), QStringList{"Import coefficients: Not valid JSON."});
    EXPECT_EQ(status.text(), "Cannot open " + folder.filePath("missing"));
    EXPECT_EQ(calibration.kit(), edited);
}

TEST_F(KitSectionTest, ImportAsksForTheGenderAndShowsTheNameLiterally)
{
    const QString gendered = writeFile("both.calkit", R"({"standards": [
        {"type": "Open", "params": {"name": "male", "C0": 1}}, {"type": "Open", "params": {"name": "female", "C0": 2}},
        {"type": "Short", "params": {}}, {"type": "Load", "params": {}}]})");
    // The file holds two opens, and the answer picks one: yes takes the female with C0 = 2, no the
    // male with C0 = 1.
    for (const bool female : {true, false}) {
        prompts.paths = {gendered};
        prompts.confirmations = {female};
        click("importKitButton");
        EXPECT_EQ(calibration.kit().open.c0, female ? 2 : 1);
    }

    // Markup in a name must not be rendered, and a kit that merely calls itself Ideal is shown as
    // Custom, so the label cannot pass it off as the built-in one.
    for (const auto& [name, shown] : {std::pair{"<b>Open</b>", "<b>Open</b>"}, {"Ideal", "Custom"}}) {
        CalKit kit = genericSmaKit();
        kit.name = name;
        prompts.paths = {writeFile("named.calkit", calkitToJson(kit).toUtf8())};
        click("importKitButton");
        EXPECT_EQ(text("kitLabel"), QString("Coefficients: ") + shown);
        EXPECT_EQ(get<QLabel>("kitLabel").textFormat(), Qt::PlainText);
    }
}

TEST_F(PortExtensionSectionTest, DelayAndLengthFollowEachOther)
{
    connectSimulator(SimDut::Filter, true);
    type("s11DelaySpin", "0.000000001");
    // The delay covers the way there and back, so the length is half of it times the speed in the
    // cable: 1e-9 × 0.66 × 299792458 / 2 = 0.098932 m.
    EXPECT_EQ(value("s11ExtensionSpin"), 0.098932);
    type("s22ExtensionSpin", "1.25");
    EXPECT_EQ(value("s22ExtensionSpin"), 1.25);
    EXPECT_NEAR(calibration.portExtension().s22Delay, 2 * 1.25 / (0.66 * kSpeedOfLight), 0.5e-12);

    const PortExtension before = calibration.portExtension();
    // The delays are what is kept and lengths are derived from them: half the velocity factor
    // shows half the length and changes no delay.
    type("velocityFactorSpin", "0.33");
    EXPECT_EQ(value("s11ExtensionSpin"), 0.049466);
    EXPECT_EQ(calibration.portExtension(), before);

    // Adds to the 1 ns already there. 2 ns at a factor of 0.33 show the same length as 1 ns at
    // 0.66.
    calibration.addDelay(SParam::S11, 1e-9);
    calibration.addDelay(SParam::S12, 3e-9);
    EXPECT_EQ(value("s11ExtensionSpin"), 0.098932);
    // A delay added for S12 appears in the S21 box.
    EXPECT_EQ(value("s21DelaySpin"), 3e-9);

    click("resetExtensionButton");
    EXPECT_EQ(calibration.portExtension(), PortExtension());
    EXPECT_EQ(value("s22ExtensionSpin"), 0);
    // Resetting clears the delays but keeps the velocity factor, which describes the cable.
    EXPECT_EQ(value("velocityFactorSpin"), 0.33);
}

TEST_F(PortExtensionSectionTest, MeasuringFindsEachPortsCableBehindTheCalibration)
{
    analyser.setErrorBox(typicalErrors);
    analyser.setNetwork([](double hz) {
        return SweepPoint{hz, std::polar(0.9, -kTwoPi * hz * 1e-9), {}, {}, -std::polar(1.0, -kTwoPi * hz * 2.5e-9)};
    });
    connectSabrel();
    calibration.restoreCalibration(Profile::Sabrel, twoPortCalibration());
    // Neighbouring points are 149.5 MHz apart, so 2.5 ns turn the phase by 0.37 of a turn per
    // step. Beyond half a turn the delay would be ambiguous.
    setStimulus(10, 3000, 21);

    click("s22ShortButton");
    EXPECT_NEAR(value("s22DelaySpin"), 2.5e-9, 1e-12);
    // The 7 ns already set must be replaced. Adding to them would give 8 ns instead of 1.
    calibration.addDelay(SParam::S11, 7e-9);
    click("s11OpenButton");
    EXPECT_NEAR(value("s11DelaySpin"), 1e-9, 1e-12);
    // S11 reflects only 0.9, yet 1.0 is expected, so the measurement takes up the cable's loss as
    // well as its delay.
    for (const SweepPoint& point : sweep()) {
        EXPECT_THAT(point.s11, IsNear(1.0, 1e-4));
        EXPECT_THAT(point.s22, IsNear(-1.0, 1e-4));
    }
}

TEST_F(PortExtensionSectionTest, AMeasurementThatCannotSucceedChangesNothing)
{
    calibration.addDelay(SParam::S11, 1e-9);
    click("s11OpenButton");
    EXPECT_EQ(status.text(), "Error: Not connected");

    connectSimulator(SimDut::Crystal);
    // Start equals stop, and a delay is a slope of phase over frequency, which needs two different
    // frequencies.
    setStimulus(100, 100, 11);
    click("s11ShortButton");
    EXPECT_EQ(status.text(), "Port extension requires a sweep with a nonzero span.");
    // The refusal comes before the simulator is switched to a short, so the chosen device under
    // test stays.
    EXPECT_EQ(service.simDut(), SimDut::Crystal);
    EXPECT_EQ(calibration.portExtension(), PortExtension{.s11Delay = 1e-9});
}

} // namespace
