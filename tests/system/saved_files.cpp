#include "tests/system/saved_files.h"

#include "core/settings/settings_store.h"
#include "core/settings/stored_profiles.h"
#include "tests/support/wait.h"
#include "tests/system/child_process.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

constexpr double kTolerance = 1e-5;
constexpr double kToleranceHz = 0.5;

int fileNumber(const QString& path)
{
    return QFileInfo(path).baseName().section('-', -1).toInt();
}

} // namespace

void expectNetworkInFile(const QString& path, const Network& network, const SweepRange& range)
{
    SCOPED_TRACE(path.toStdString());
    const QStringList lines = ChildProcess("/usr/bin/python3", {QUARLYN_SYSTEM_TESTS "/read_network.py", path})
                                  .result()
                                  .split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), range.points);
    const int parameters = path.endsWith(".s2p") ? 4 : 1;
    for (int i = 0; i < range.points; ++i) {
        const QStringList numbers = lines[i].split(' ');
        ASSERT_EQ(numbers.size(), 1 + 2 * parameters);
        const double hz = 1e6 * std::lerp(range.startMHz, range.stopMHz, double(i) / (range.points - 1));
        ASSERT_NEAR(numbers[0].toDouble(), hz, kToleranceHz) << "point " << i;

        const SweepPoint truth = network(hz);
        const std::array expected{truth.s11, truth.s21, truth.s12, truth.s22};
        for (int k = 0; k < parameters; ++k) {
            const Complex read(numbers[1 + 2 * k].toDouble(), numbers[2 + 2 * k].toDouble());
            ASSERT_LT(std::abs(read - expected.at(k)), kTolerance) << "point " << i << ", parameter " << k;
        }
    }
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    require(file.open(QIODevice::ReadOnly), "Cannot read " + path);
    return file.readAll();
}

AutoSaveFolder::AutoSaveFolder(Profile family, const SweepRange& range)
{
    Settings settings = defaultSettings(family);
    settings.startMHz = range.startMHz;
    settings.stopMHz = range.stopMHz;
    settings.points = range.points;
    settings.autoSaveOn = true;
    settings.autoSaveDir = folder_.path();

    const Profile other = family == Profile::Kestel ? Profile::Morva : Profile::Kestel;
    Settings otherSettings = defaultSettings(other);
    otherSettings.autoSaveDir = folder_.path();

    SettingsStore store;
    saveProfileSettings(store, family, settings);
    saveActiveProfile(store, other, otherSettings);
}

QStringList AutoSaveFolder::files() const
{
    QStringList paths;
    for (const QFileInfo& file : QDir(folder_.path()).entryInfoList({"*.s1p", "*.s2p"}, QDir::Files))
        paths.append(file.filePath());
    std::ranges::sort(paths, {}, fileNumber);
    return paths;
}

QString AutoSaveFolder::awaitFile(qsizetype count) const
{
    require(waitUntil([&] { return files().size() >= count; }), QString("Sweep %1 is not saved").arg(count));
    return files().at(count - 1);
}
