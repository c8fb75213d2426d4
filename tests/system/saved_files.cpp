/*
 * Compares the Touchstone files that the program saves with the network that the test emulates,
 * and prepares stored settings that make it save them. A Python script reads each file, so the
 * program's own reader takes no part; its output becomes one FilePoint per line. The comparisons
 * rebuild the expected frequency from the sweep range and ask the network for its parameters
 * there. AutoSaveFolder writes the stored profiles first, and then finds the files in the order of
 * their sweeps.
 */
#include "tests/system/saved_files.h"

#include "core/settings/settings_store.h"
#include "core/settings/stored_profiles.h"
#include "tests/support/wait.h"
#include "tests/system/child_process.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// The largest distance in the complex plane between a parameter in the file and the expected one.
constexpr double kTolerance = 1e-5;
constexpr double kToleranceHz = 0.5;

// Takes the digits after the last dash: "sweep-12.s1p" gives 12, and a name without a number gives
// 0.
int fileNumber(const QString& path)
{
    return QFileInfo(path).baseName().section('-', -1).toInt();
}

/// A point as scikit-rf reads it: the frequency, then S11 or S11, S21, S12 and S22.
struct FilePoint
{
    double hz = 0.0;
    QList<Complex> parameters;
};

QList<FilePoint> readPoints(const QString& path)
{
    QList<FilePoint> points;
    for (const QString& line : ChildProcess("/usr/bin/python3", {QUARLYN_SYSTEM_TESTS "/read_network.py", path})
                                   .result()
                                   .split('\n', Qt::SkipEmptyParts)) {
        const QStringList numbers = line.split(' ');
        FilePoint& point = points.emplace_back();
        point.hz = numbers[0].toDouble();
        // Real and imaginary parts come in pairs after the frequency: three numbers on a line make
        // one parameter, nine make four.
        for (qsizetype k = 1; k + 1 < numbers.size(); k += 2)
            point.parameters.append(Complex(numbers[k].toDouble(), numbers[k + 1].toDouble()));
    }
    return points;
}

double gridHz(const SweepRange& range, int index)
{
    // With 400 to 500 MHz in 201 points, index 70 lies at 400 + 100 · 70 / 200 = 435 MHz. The
    // range needs at least two points, or this divides by zero.
    return 1e6 * std::lerp(range.startMHz, range.stopMHz, double(index) / (range.points - 1));
}

int parameterCount(const QString& path)
{
    return path.endsWith(".s2p") ? 4 : 1;
}

std::array<Complex, 4> parametersOf(const SweepPoint& point)
{
    return {point.s11, point.s21, point.s12, point.s22};
}

} // namespace

void expectNetworkInFile(const QString& path, const Network& network, const SweepRange& range)
{
    SCOPED_TRACE(path.toStdString());
    const QList<FilePoint> points = readPoints(path);
    // This has to stop the function, since the loop indexes the points by the range's count.
    ASSERT_EQ(points.size(), range.points);
    const int parameters = parameterCount(path);
    for (int i = 0; i < range.points; ++i) {
        ASSERT_EQ(points[i].parameters.size(), parameters);
        const double hz = gridHz(range, i);
        ASSERT_NEAR(points[i].hz, hz, kToleranceHz) << "point " << i;

        const std::array expected = parametersOf(network(hz));
        for (int k = 0; k < parameters; ++k) {
            ASSERT_LT(std::abs(points[i].parameters[k] - expected.at(k)), kTolerance)
                << "point " << i << ", parameter " << k;
        }
    }
}

int pointsOffNetwork(const QString& path, const Network& network, const SweepRange& range)
{
    const QList<FilePoint> points = readPoints(path);
    if (points.size() != range.points)
        return range.points;
    int off = 0;
    for (int i = 0; i < range.points; ++i) {
        const double hz = gridHz(range, i);
        const std::array expected = parametersOf(network(hz));
        // A wrong number of parameters also keeps the loop below from running, so its index never
        // passes the four expected values.
        bool wrong = std::abs(points[i].hz - hz) > kToleranceHz || points[i].parameters.size() != parameterCount(path);
        // Negated so that a NaN, for which every comparison is false, counts as wrong.
        for (qsizetype k = 0; k < points[i].parameters.size() && !wrong; ++k)
            wrong = !(std::abs(points[i].parameters[k] - expected.at(k)) < kTolerance);
        off += int(wrong);
    }
    return off;
}

QList<int> sweepMarksInFile(const QString& path, const Network& network, Complex markPerSweep, const SweepRange& range)
{
    const QList<FilePoint> points = readPoints(path);
    QList<int> marks;
    // Goes by the file's points, so a surplus one still gets an entry, which is -1.
    for (int i = 0; i < points.size(); ++i) {
        const double hz = gridHz(range, i);
        const std::array expected = parametersOf(network(hz));
        const QList<Complex>& parameters = points[i].parameters;
        const Complex offset = parameters.value(0) - expected[0];
        // Projects the offset onto the mark and rounds to a whole number. With a mark of 0.01i and
        // an offset of 0.03i this is 0.0003 / 0.0001 = 3. The mark must not be zero. Rounding
        // accepts any offset, so the loop below checks that the point really lies on that mark.
        const auto mark = int(std::lround(std::real(offset * std::conj(markPerSweep)) / std::norm(markPerSweep)));
        // The mark lies on S11 and S21 only.
        bool on = i < range.points && std::abs(points[i].hz - hz) <= kToleranceHz && mark >= 0;
        for (qsizetype k = 0; k < std::min<qsizetype>(parameters.size(), 2) && on; ++k)
            on = std::abs(parameters[k] - (expected.at(k) + double(mark) * markPerSweep)) < kTolerance;
        marks.append(on ? mark : -1);
    }
    return marks;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    require(file.open(QIODevice::ReadOnly), "Cannot read " + path);
    return file.readAll();
}

AutoSaveFolder::AutoSaveFolder(Profile family, const SweepRange& range)
{
    // Both profiles name the same folder, but only the requested family gets the range and has
    // auto-save switched on here.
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
    // Saved last and as the active profile, so the program starts with the other family's
    // settings.
    saveActiveProfile(store, other, otherSettings);
}

QStringList AutoSaveFolder::files() const
{
    QStringList paths;
    for (const QFileInfo& file : QDir(folder_.path()).entryInfoList({"*.s1p", "*.s2p"}, QDir::Files))
        paths.append(file.filePath());
    // Sorted by number, since by name sweep 10 would come before sweep 9.
    std::ranges::sort(paths, {}, fileNumber);
    return paths;
}

QString AutoSaveFolder::awaitFile(qsizetype count) const
{
    // The count starts at 1: awaitFile(2) waits for two files and returns the one at index 1. More
    // files may arrive meanwhile without changing that, as long as their numbers are higher.
    require(waitUntil([&] { return files().size() >= count; }), QString("Sweep %1 is not saved").arg(count));
    return files().at(count - 1);
}
