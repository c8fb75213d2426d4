/*
 * Checks what happens to an import or export when a different VNA connects while its file dialog
 * is open, which switches the active settings profile under it. A calibration, settings or kit
 * file chosen for one profile must then change neither that profile nor the new one, and an
 * exported file must hold the profile shown when the button was clicked. `chooseWhileConnecting`
 * creates this overlap, and the tests then visit both profiles again to look for leaks. The last
 * test is about values instead: a reference position read from a file is held to the chart.
 */
#include "app/calibration/calibration_state.h"
#include "app/charts/rect_plot.h"
#include "app/storage/profiles.h"
#include "app/views/trace_list.h"
#include "core/files/calkit_file.h"
#include "core/settings/settings_document.h"
#include "tests/support/firmware_files.h"
#include "tests/support/printers.h"
#include "tests/support/workbench.h"

#include <QDoubleSpinBox>
#include <QJsonDocument>
#include <QMainWindow>

#include <gmock/gmock.h>

namespace {

using testing::Contains;

const QString kProfileChanged = "Nothing was imported: another VNA profile became active while the file was chosen.";

struct ImportsTest : testing::Test
{
    // Serialised settings of the active profile, so that a single comparison covers whatever the
    // settings document holds.
    std::string settings() const
    {
        return QJsonDocument(settingsToJson(rig.get<Profiles>().collectSettings())).toJson().toStdString();
    }

    CalibrationState& calibration() const { return rig.get<CalibrationState>(); }

    /// Clicks the button while the file dialog that it opens answers `path`, and a device on `port` connects meanwhile.
    void chooseWhileConnecting(const QString& panel, const QString& button, const QString& path, const QString& port)
    {
        rig.prompts.paths = {path};
        // The hook must be in place before the click, because the dialog opens and closes within
        // it. It refers to `port`, so it is cleared before returning, which also keeps later
        // dialogs from connecting a device.
        rig.prompts.whileOpen = [&] { bench.connect(rig, port); };
        rig.click(panel, button);
        rig.prompts.whileOpen = {};
    }

    Workbench bench;
    // Uses the hardware of `bench`, which therefore has to be declared first.
    WindowRig rig{bench.hardware()};
    FirmwareFolder folder;
};

TEST_F(ImportsTest, ACalibrationFileStaysOutOfAProfileThatBecameActiveDuringTheDialog)
{
    bench.connect(rig, Workbench::kMorvaPort);
    bench.rig.setNetwork(networks::line(1e-9));
    // The click only asks for the standard; the capture comes with the next sweep, so the test has
    // to wait for that before applying.
    rig.awaitSweep([&] { rig.click("Calibrate", "Thru"); });
    rig.click("Calibrate", "Done (apply)");
    const std::optional<StoredCalibration> morva = calibration().storedCalibration();
    ASSERT_TRUE(morva);
    const QString file = folder.path("cal.json");
    rig.prompts.paths = {file};
    rig.click("Calibrate", "Export file");

    chooseWhileConnecting("Calibrate", "Import file", file, Workbench::kSabrelPort);
    EXPECT_EQ(rig.get<Profiles>().appliedProfile(), Profile::Sabrel);
    // Sabrel had no calibration of its own, so one found here could only have come from the file.
    EXPECT_FALSE(calibration().storedCalibration());
    EXPECT_EQ(rig.status(), kProfileChanged);
    EXPECT_THAT(rig.log(LogLevel::Warning), Contains(kProfileChanged));

    // Going back and forth reloads both profiles: Morva must still have its calibration, and
    // Sabrel must not have been given one in the store.
    bench.connect(rig, Workbench::kMorvaPort);
    EXPECT_EQ(calibration().storedCalibration(), morva);
    bench.connect(rig, Workbench::kSabrelPort);
    EXPECT_FALSE(calibration().storedCalibration());

    // With no switch during the dialog the same file is accepted, so the refusal above was not due
    // to its content.
    rig.prompts.paths = {file};
    rig.click("Calibrate", "Import file");
    EXPECT_EQ(calibration().storedCalibration(), morva) << "the file can be imported where it was chosen";
}

TEST_F(ImportsTest, ASettingsFileStaysOutOfAProfileThatBecameActiveDuringTheDialog)
{
    bench.connect(rig, Workbench::kSabrelPort);
    const std::string sabrel = settings();
    bench.connect(rig, Workbench::kMorvaPort);
    rig.setStimulus(400, 470, 51);
    const QString file = folder.path("settings.json");
    rig.prompts.paths = {file};
    rig.click("Files", "Export settings...");
    // Moves the stimulus away from the exported 400 to 470 MHz, so that an import that slipped
    // through would show in Morva's settings as well as in Sabrel's.
    rig.setStimulus(300, 310, 11);
    rig.sweep();
    const std::string morva = settings();

    chooseWhileConnecting("Files", "Import settings...", file, Workbench::kSabrelPort);
    EXPECT_EQ(rig.get<Profiles>().appliedProfile(), Profile::Sabrel);
    EXPECT_EQ(settings(), sabrel);
    EXPECT_EQ(rig.status(), kProfileChanged);

    bench.connect(rig, Workbench::kMorvaPort);
    EXPECT_EQ(settings(), morva);
}

TEST_F(ImportsTest, ASettingsFileHoldsTheProfileShownWhenItWasAskedFor)
{
    bench.connect(rig, Workbench::kMorvaPort);
    rig.setStimulus(400, 470, 51);
    const std::string morva = settings();
    const QString file = folder.path("settings.json");

    // The profile switches before the dialog returns its path, so the settings must be collected
    // when the button is clicked and not when the file is written.
    chooseWhileConnecting("Files", "Export settings...", file, Workbench::kSabrelPort);
    ASSERT_EQ(rig.get<Profiles>().appliedProfile(), Profile::Sabrel);
    QFile exported(file);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    EXPECT_EQ(exported.readAll().toStdString(), morva);
}

TEST_F(ImportsTest, AKitFileStaysOutOfAProfileThatBecameActiveDuringTheDialog)
{
    bench.connect(rig, Workbench::kMorvaPort);
    CalKit imported = genericSmaKit();
    // The new name sets it apart from the kits the program already knows.
    imported.name = "Bench kit";
    const QString file = folder.write("bench.calkit", calkitToJson(imported).toUtf8());

    chooseWhileConnecting("Calibrate", "Import", file, Workbench::kSabrelPort);
    EXPECT_EQ(rig.get<Profiles>().appliedProfile(), Profile::Sabrel);
    EXPECT_EQ(calibration().kit(), idealKit());
    EXPECT_EQ(rig.status(), kProfileChanged);

    bench.connect(rig, Workbench::kMorvaPort);
    // The kit must not have gone to the profile that was left behind either.
    EXPECT_EQ(calibration().kit(), idealKit());
    rig.prompts.paths = {file};
    rig.click("Calibrate", "Import");
    EXPECT_EQ(calibration().kit().name, "Bench kit") << "the file can be imported where it was chosen";
}

TEST_F(ImportsTest, AReferencePositionOffTheChartIsBroughtOntoIt)
{
    rig.connectSimulator();
    const auto importPosition = [&](double refPos) {
        Settings settings = rig.get<Profiles>().collectSettings();
        // With auto-scale off, the axis follows from these numbers alone: 10 dB per division and
        // -20 dB at the reference position.
        settings.traces[0] = {.ch = SParam::S11,
                              .fmt = TraceFormat::LogMag,
                              .chart = 0,
                              .color = {},
                              .scale = {.perDiv = 10, .ref = -20, .refPos = refPos, .autoScale = false}};
        rig.prompts.paths = {folder.write("wild.json", QJsonDocument(settingsToJson(settings)).toJson())};
        rig.click("Files", "Import settings...");
        rig.sweep();
    };
    // The axis starts at the reference value less the reference position's divisions.
    const auto axisBottom = [&] {
        // The trace may be drawn on any of the plots, so they are searched. Number 1 on the plot
        // is `traces[0]` in the settings.
        for (const RectPlot* plot : rig.window().findChildren<RectPlot*>()) {
            if (const PlotTrace* shown = plot->frame().traceNumbered(1))
                return shown->scale.bottom;
        }
        // GoogleTest reports the exception as a failure, so an undrawn trace cannot pass for an
        // axis value.
        throw std::runtime_error("trace 1 is not drawn");
    };
    QDoubleSpinBox& box = rig.get<QDoubleSpinBox>("refPosSpin");

    // Positions are held to 0 to 12 divisions, and fractions within that are kept. For 4.5 the
    // axis starts at -20 - 4.5 * 10 = -65, and for 1e9, held to 12, at -140. The list, the box and
    // the drawn axis must agree on it.
    for (const auto& [stored, kept] : {std::pair{-1e9, 0.0}, {1e9, 12.0}, {-0.5, 0.0}, {4.5, 4.5}}) {
        importPosition(stored);
        EXPECT_EQ(rig.get<TraceList>().traces().first().refPos, kept) << stored;
        EXPECT_EQ(box.value(), kept) << stored;
        EXPECT_EQ(axisBottom(), -20 - kept * 10) << stored;
    }

    // The box last showed 4.5, so this is a real edit down to the lower end of the range, where
    // the axis starts at the reference value itself.
    rig.type(box, "0");
    rig.sweep();
    EXPECT_EQ(rig.get<TraceList>().traces().first().refPos, 0);
    EXPECT_EQ(axisBottom(), -20);
}

} // namespace
