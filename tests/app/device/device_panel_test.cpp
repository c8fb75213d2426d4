/*
 * Connects a whole window to emulated analysers and checks the Device panel from both ends: which
 * controls a connected family shows, and what arrives in the emulator's state when a control is
 * used. The fixture gives each test its own emulators, a window on them and a folder for files.
 * Controls are found by object name, and file questions are answered from a script that has to be
 * filled before the click that asks. The last test checks a text function alone.
 */
#include "app/device/device_texts.h"
#include "app/device/screenshot_dialog.h"
#include "app/sweep/stimulus.h"
#include "app/sweep/sweep_control.h"
#include "tests/support/firmware_files.h"
#include "tests/support/printers.h"
#include "tests/support/workbench.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QMainWindow>

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;

struct DevicePanelTest : testing::Test
{
    // isVisibleTo(&panel) asks whether a control would show if the panel did, so the answer does
    // not depend on the panel being on screen. Names come back in the order of this list, which is
    // the order that ElementsAre() expects.
    QStringList shownControls() const
    {
        const PanelWindow& panel = rig.panel("Device");
        QStringList shown;
        for (const char* name : {"simulatorButton", "dfuButton", "sabrelFirmwareButton", "screenshotButton",
                                 "ifAverageCombo", "kestelIfbwCombo", "powerCombo", "powerLowCombo", "powerDbmSpin"}) {
            if (rig.get<QWidget>(panel, name).isVisibleTo(&panel))
                shown << name;
        }
        return shown;
    }

    QComboBox& combo(const QString& name) const { return rig.get<QComboBox>(name); }

    Workbench bench;
    WindowRig rig{bench.hardware()};
    FirmwareFolder folder;
};

TEST_F(DevicePanelTest, ShowsWhatEachFamilyUnderstands)
{
    EXPECT_THAT(shownControls(),
                ElementsAre("simulatorButton", "dfuButton", "screenshotButton", "ifAverageCombo", "powerLowCombo"));
    EXPECT_FALSE(combo("powerLowCombo").isEnabled());
    rig.connectSimulator();
    EXPECT_THAT(shownControls(),
                ElementsAre("simulatorButton", "screenshotButton", "ifAverageCombo", "kestelIfbwCombo"));
    bench.connect(rig, Workbench::kKestelPort);
    EXPECT_THAT(shownControls(), ElementsAre("dfuButton", "screenshotButton", "kestelIfbwCombo", "powerCombo"));
    bench.connect(rig, Workbench::kMorvaPort);
    EXPECT_THAT(shownControls(), ElementsAre("screenshotButton", "ifAverageCombo", "powerLowCombo"));
    bench.connect(rig, Workbench::kSabrelPort);
    EXPECT_THAT(shownControls(), ElementsAre("sabrelFirmwareButton", "powerDbmSpin"));
    EXPECT_TRUE(
        deviceInfoText(rig.get<DeviceService>()).contains("serial SV0042 · USB\npower -10.00 dBm · IFBW 1000 Hz"));
}

TEST_F(DevicePanelTest, SettingsReachTheDeviceAndAFreshOneAfterARestart)
{
    bench.connect(rig, Workbench::kKestelPort);
    rig.choose(combo("powerCombo"), "2");
    rig.choose(combo("kestelIfbwCombo"), "100 Hz");
    EXPECT_EQ(bench.kestel.state().power, 2);
    EXPECT_EQ(bench.kestel.state().ifBandwidthHz, 100);

    bench.connect(rig, Workbench::kSabrelPort);
    auto& power = rig.get<QDoubleSpinBox>("powerDbmSpin");
    QList<double> sent;
    QObject::connect(&power, &QDoubleSpinBox::valueChanged, [&](double dBm) { sent << dBm; });
    rig.type(power, "-30");
    EXPECT_THAT(sent, ElementsAre(-30)); // never the −3 dBm on the way
    rig.choose(combo("ifbwCombo"), "100 Hz");

    rig.restart();
    bench.connect(rig, Workbench::kSabrelPort);
    // The emulator counts power in hundredths of a dBm: -30 dBm is -3000.
    EXPECT_EQ(bench.sabrel.state().powerCdbm, -3000);
    EXPECT_EQ(bench.sabrel.state().ifBandwidthHz, 100u);

    // These emulators have received no setting yet, so power 2 and 100 Hz can only come from what
    // the program stored while the first bench was connected.
    Workbench other;
    rig.window().close();
    const WindowRig next(other.hardware());
    other.connect(next, Workbench::kKestelPort);
    EXPECT_EQ(other.kestel.state().power, 2);
    EXPECT_EQ(other.kestel.state().ifBandwidthHz, 100);
}

TEST_F(DevicePanelTest, BatteryClockAndScreenshot)
{
    bench.connect(rig, Workbench::kMorvaPort);
    rig.click("Device", "Read battery");
    EXPECT_EQ(rig.get<QLabel>("batteryLabel").text(), "3.987 V");
    bench.connect(rig, Workbench::kKestelPort);
    rig.click("Device", "Set clock");
    EXPECT_EQ(rig.status(), "Clock set");

    rig.click("Device", "Screenshot");
    ASSERT_TRUE(waitUntil([&] { return rig.window().findChild<ScreenshotDialog*>() != nullptr; }));
    // The two answers serve the two Save clicks in turn: the first file can be written, the second
    // lies in a folder that does not exist.
    rig.prompts.paths = {folder.path("shot.png"), folder.path("missing/shot.png")};
    QAbstractButton& save = WindowRig::button(rig.get<ScreenshotDialog>(), "Save PNG...");
    rig.click(save);
    const QImage saved(folder.path("shot.png"));
    ASSERT_EQ(saved.size(), QSize(320, 240));
    // Red near the left edge and blue near the right: a picture that is mirrored, or has these two
    // channels swapped, would fail here.
    EXPECT_GT(saved.pixelColor(10, 100).red(), 240);
    EXPECT_GT(saved.pixelColor(310, 100).blue(), 240);
    rig.click(save);
    EXPECT_THAT(rig.prompts.warnings(), ElementsAre("Save screenshot: No such file or directory"));
}

TEST_F(DevicePanelTest, TheSimulatorReplaysAnImportedFileOverItsOwnRange)
{
    // No simulator is connected yet, so the click ends in a notice instead of a file question.
    rig.click("Device", "Import .s1p/.s2p (simulator)");
    ASSERT_EQ(rig.prompts.shown.size(), 1);
    EXPECT_EQ(rig.prompts.shown.first().kind, ScriptedPrompts::Kind::Information);

    rig.connectSimulator();
    rig.prompts.paths = {folder.write("bad.s1p", "hello"),
                         folder.write("<b>dut.s1p", "# MHz S RI\n100 0.1 0\n150 0.2 0\n200 0.3 0\n"),
                         folder.write("one.s1p", "# MHz S RI\n145 0.5 0\n")};
    rig.click("Device", "Import .s1p/.s2p (simulator)");
    EXPECT_EQ(rig.prompts.warnings().size(), 1);
    EXPECT_EQ(combo("simDutCombo").currentText(), "Antenna");

    rig.awaitSweep([&] { rig.click("Device", "Import .s1p/.s2p (simulator)"); });
    const Sweep replayed = rig.get<SweepControl>().lastSweep();
    ASSERT_EQ(replayed.size(), 3);
    // Index 1 is the file's second data line, 150 MHz with a reflection of 0.2; the sweep has
    // taken over the three points of the file.
    EXPECT_EQ(replayed[1].freq, 150e6);
    EXPECT_NEAR(replayed[1].s11.real(), 0.2, 1e-2);
    EXPECT_EQ(combo("simDutCombo").currentText(), "Imported file");
    // The angle brackets in the name must appear as typed, so the label has to show plain text.
    EXPECT_EQ(rig.get<QLabel>("statusLabel").text(), "Simulator replaying <b>dut.s1p");
    EXPECT_EQ(rig.get<QLabel>("statusLabel").textFormat(), Qt::PlainText);

    rig.awaitSweep([&] { rig.click("Device", "Import .s1p/.s2p (simulator)"); });
    // A single point has no range to sweep, so the stimulus goes to zero span at 145 MHz.
    EXPECT_EQ(rig.get<Stimulus>().mode(), SweepMode::ZeroSpan);
    EXPECT_EQ(rig.get<SweepControl>().lastSweep().first().freq, 145e6);
}

TEST(LinkStatsText, NamesOnlyWhatThereIs)
{
    // With no records the text is empty, whatever the other two numbers are. The last number is in
    // milliseconds and changes its unit: 850 prints as 850.0 ms, 1234 as 1.23 s.
    EXPECT_EQ(linkStatsText({0, 3, 850}), "");
    EXPECT_EQ(linkStatsText({5, 0, 0}), "records 5");
    EXPECT_EQ(linkStatsText({5, 2, 850}), "records 5  ·  2 bad checksum\nlast sweep 850.0 ms");
    EXPECT_EQ(linkStatsText({5, 0, 1234}), "records 5\nlast sweep 1.23 s");
}

} // namespace
