#include "core/settings/store_keys.h"
#include "tests/support/testbed/plugged_analyser.h"
#include "tests/support/wait.h"
#include "tests/system/desktop.h"
#include "tests/system/program.h"
#include "tests/system/saved_files.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

const QString kKey = storeKey::activeCalibration(Profile::Morva);

/// An earlier version stored it: its thru falls below the smallest tracking that is solved now, at one point.
constexpr char kUnsolvable[] = R"({"version":1,"freqs":[4e8,5e8],"kit":{},"thru":[0.9,0.1,2e-6,0]})";

int sessionSaves()
{
    QFile file(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/session.log");
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count(" save: ")) : 0;
}

/// As the next start will find it.
QByteArray stored()
{
    return QSettings().value(kKey).toByteArray();
}

QStringList copiesBesideTheSettings()
{
    const QDir folder = QFileInfo(QSettings().fileName()).dir();
    QStringList paths;
    for (const QString& name : folder.entryList({"Quarlyn-unusable-calibration-*"}, QDir::Files))
        paths << folder.filePath(name);
    return paths;
}

class StoredCalibrations : public testing::Test
{
protected:
    /// Starts the program and connects the analyser; the marker table has no rows before the first sweep.
    std::unique_ptr<Program> start()
    {
        analyser.plug();
        auto program = std::make_unique<Program>(desktop);
        desktop.click(kMainWindow, "Connect");
        desktop.see(kMainWindow, "M1");
        return program;
    }

    PluggedAnalyser analyser{Profile::Morva};
    Desktop desktop;
};

TEST_F(StoredCalibrations, OneThatNoLongerSolvesOutlivesTheSessionAndTheKitTypedOverItIsKept)
{
    QSettings().setValue(kKey, QByteArray(kUnsolvable));

    std::unique_ptr<Program> program = start();
    require(waitUntil([] { return sessionSaves() > 0; }), "The session is never saved");
    program->quit();
    EXPECT_EQ(stored(), kUnsolvable);
    EXPECT_TRUE(copiesBesideTheSettings().isEmpty());

    program = start();
    desktop.click(kMainWindow, "Calibrate");
    // The label wraps onto two lines.
    desktop.fill("Calibrate", "Open C0\n(fF)", "7.5");
    desktop.fill("Calibrate", "S11 delay (s)", "0.000000000111");
    require(waitUntil([] { return !copiesBesideTheSettings().isEmpty(); }), "The stored calibration is not copied");
    program->quit();
    const QStringList copies = copiesBesideTheSettings();
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(fileBytes(copies[0]), kUnsolvable);

    // Unless the next start brings them back, its closing save removes them.
    program = start();
    program->quit();
    const QJsonDocument document = QJsonDocument::fromJson(stored());
    EXPECT_EQ(document["kit"]["open"]["c0"].toDouble(), 7.5);
    EXPECT_EQ(document["correction"]["s11Delay"].toDouble(), 1.11e-10);
    EXPECT_EQ(copiesBesideTheSettings(), copies);
}

} // namespace
