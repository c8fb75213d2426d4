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

TEST(ActiveCalibrations, AnUnreadableOneIsReportedAndLeftAsItIs)
{
    QSettings().setValue(kKey, QByteArray("{\"freqs"));
    const LogCapture log;
    EXPECT_FALSE(loadFromDisk());
    EXPECT_THAT(log.lines(LogLevel::Warning),
                testing::ElementsAre("Saved calibration ignored: Not a calibration slot file."));
    EXPECT_TRUE(QSettings().contains(kKey));
}

} // namespace
