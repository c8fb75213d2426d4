#include "app/calibration/calibration_state.h"
#include "app/storage/exporter.h"
#include "app/sweep/sweep_control.h"
#include "tests/support/printers.h"
#include "tests/support/workbench.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QLineEdit>

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

struct ExporterTest : testing::Test
{
    QString read(const QString& name) const
    {
        QFile file(folder.filePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QStringList files() const { return QDir(folder.path()).entryList(QDir::Files); }

    QTemporaryDir folder;
    Workbench bench;
    WindowRig rig{bench.hardware()};
};

TEST_F(ExporterTest, SavesTheCorrectedSweepInEachForm)
{
    rig.click("Files", "Save S1P");
    EXPECT_THAT(rig.prompts.shown, IsEmpty());

    bench.connect(rig, Workbench::kSabrelPort);
    rig.get<CalibrationState>().setPortExtension({.s21OffsetDb = 20});
    rig.choose(rig.get<QComboBox>("touchstoneFormatCombo"), "dB/Angle");
    rig.type(rig.get<QLineEdit>("filePrefixEdit"), " bench ");
    rig.prompts.paths = {folder.filePath("a.s1p"), folder.filePath("a.s2p"), folder.filePath("a.csv")};
    for (const char* button : {"Save S1P", "Save S2P", "Save CSV"})
        rig.click("Files", button);

    EXPECT_EQ(rig.prompts.shown.at(1).text, "bench.s2p");
    EXPECT_TRUE(read("a.s1p").contains("# Hz S DB R 50"));
    EXPECT_TRUE(read("a.s2p").contains("Hardware: SabrelVNA"));
    EXPECT_TRUE(read("a.csv").startsWith("Frequency Hz,S11 Re,S11 Im,S21 Re,S21 Im,S12 Re"));
    EXPECT_EQ(rig.log(LogLevel::Info).last(), "Saved to " + folder.filePath("a.csv"));
    Sweep saved;
    ASSERT_TRUE(readTouchstone(read("a.s2p"), &saved));
    ASSERT_EQ(saved.size(), 201);
    for (const SweepPoint& point : saved) {
        const SweepPoint truth = bench.rig.truth(point.freq);
        EXPECT_LT(std::abs(point.s21 - 10.0 * truth.s21), 1e-3);
        EXPECT_LT(std::abs(point.s12 - truth.s12), 1e-4);
    }

    rig.prompts.paths = {folder.filePath("missing/a.csv")};
    rig.click("Files", "Save CSV");
    EXPECT_THAT(rig.prompts.warnings(), ElementsAre("Save CSV: No such file or directory"));
}

TEST_F(ExporterTest, AutoSaveNeedsAFolderAndOutlivesItsRemoval)
{
    auto& check = rig.get<QCheckBox>("autoSaveCheck");
    rig.click(check);
    EXPECT_FALSE(check.isChecked());

    rig.prompts.paths = {folder.path()};
    rig.click(check);
    EXPECT_TRUE(check.isChecked());
    rig.connectSimulator();
    ASSERT_EQ(files().size(), 1);
    EXPECT_THAT(files().first().toStdString(), testing::MatchesRegex("Quarlyn-[0-9]{8}-[0-9]{6}-1\\.s1p"));

    folder.remove();
    rig.clickInHeader("Run");
    ASSERT_TRUE(waitUntil([&] { return rig.log(LogLevel::Error).size() >= 2; }));
    EXPECT_TRUE(rig.log(LogLevel::Error).first().startsWith("Auto-save failed: cannot write " + folder.path()));
    EXPECT_TRUE(rig.get<SweepControl>().continuous());
    EXPECT_THAT(rig.prompts.warnings(), IsEmpty());
}

TEST(AutoSaveName, StaysInItsFolderWhateverThePrefix)
{
    const QDateTime time(QDate(2024, 1, 31), QTime(17, 45, 2));
    EXPECT_EQ(autoSaveName("../..\\%2%4", time, 7, true), ".._.._%2%4-20240131-174502-7.s2p");
}

} // namespace
