#include "app/storage/active_calibrations.h"
#include "core/base/units.h"
#include "core/settings/settings_store.h"
#include "tests/support/log_capture.h"
#include "tests/support/printers.h"

#include <QSettings>

#include <gmock/gmock.h>

namespace {

constexpr char kKey[] = "profiles/activeCalibration/2";

StoredCalibration response()
{
    StoredCalibration stored;
    stored.slot.freqs = {1e6, 2e6};
    stored.slot.open = {{0.9, 0.1}, {1.0 / 3, -0.2}};
    stored.correction.s11Delay = 1.25e-9;
    return stored;
}

void storeOnDisk(const std::optional<StoredCalibration>& calibration)
{
    SettingsStore store;
    ActiveCalibrations(store).store(Profile::Sabrel, calibration);
}

std::optional<StoredCalibration> loadFromDisk(Profile profile = Profile::Sabrel)
{
    SettingsStore store;
    return ActiveCalibrations(store).load(profile);
}

TEST(ActiveCalibrations, ComeBackExactlyInTheirOwnProfileUntilRemoved)
{
    storeOnDisk(response());
    EXPECT_EQ(loadFromDisk(), response());
    EXPECT_FALSE(loadFromDisk(Profile::Morva));
    storeOnDisk(std::nullopt);
    EXPECT_FALSE(QSettings().contains(kKey));
}

TEST(ActiveCalibrations, WithoutACalibrationTheKitAndThePortExtensionComeBackAlone)
{
    StoredCalibration settings;
    settings.slot.kit = genericSmaKit();
    settings.correction.s22LossDb = -0.5;
    storeOnDisk(settings);
    const LogCapture log;
    EXPECT_EQ(loadFromDisk(), settings);
    EXPECT_TRUE(log.lines(LogLevel::Warning).isEmpty());
}

TEST(ActiveCalibrations, OneThatCouldNotBeReadBackDoesNotReplaceAGoodOne)
{
    storeOnDisk(response());
    StoredCalibration broken = response();
    broken.slot.open[1] = kNaN;
    const LogCapture log;
    storeOnDisk(broken);
    EXPECT_THAT(log.lines(LogLevel::Warning),
                testing::ElementsAre("Calibration not stored: Invalid complex coefficient in calibration slot."));
    EXPECT_EQ(loadFromDisk(), response());
}

TEST(ActiveCalibrations, AnUnreadableOneIsReportedAndLeftAsItIsUntilReplaced)
{
    const std::pair<QByteArray, QString> documents[] = {
        {"{\"freqs", "Not a calibration slot file."},
        {R"({"freqs": [], "kit": {}, "open": [0.5, 0]})", "Calibration has no frequency points."},
        {R"({"freqs": [], "kit": {}, "twelveTerm": {}})", "Calibration has no frequency points."},
    };
    for (const auto& [text, error] : documents) {
        QSettings().setValue(kKey, text);
        SettingsStore store;
        ActiveCalibrations calibrations(store);
        const LogCapture log;
        EXPECT_FALSE(calibrations.load(Profile::Sabrel));
        EXPECT_EQ(log.lines(LogLevel::Warning), QStringList{"Saved calibration ignored: " + error});
        calibrations.store(Profile::Sabrel, std::nullopt);
        calibrations.store(Profile::Sabrel, response());
        store.flush();
        EXPECT_EQ(QSettings().value(kKey).toByteArray(), text);

        calibrations.replace(Profile::Sabrel, std::nullopt);
        store.flush();
        EXPECT_FALSE(QSettings().contains(kKey));
    }
}

} // namespace
