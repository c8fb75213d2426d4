// The whole window sweeps an emulated analyser continuously and saves every sweep, while layouts, languages and themes
// change and the cable is pulled again and again. The exit status is 1 if memory grows or a file is not whole.
//
//     umockdev-wrapper build/bench/endurance [KestelVNA|MorvaVNA|SabrelVNA] [minutes]

#include "app/storage/exporter.h"
#include "app/sweep/sweep_control.h"
#include "app/ui/appearance.h"
#include "app/ui/language.h"
#include "app/views/chart_grid.h"
#include "app/views/markers.h"
#include "core/files/touchstone.h"
#include "core/settings/settings.h"
#include "tests/support/scratch_home.h"
#include "tests/support/testbed/plugged_analyser.h"
#include "tests/support/window_rig.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include <malloc.h>
#include <unistd.h>

namespace {

constexpr int kDefaultMinutes = 10;
constexpr int kRounds = 20; ///< each ends with a pull of the cable
constexpr int kWarmUpRounds = 6;
constexpr int kChangesPerRound = 24; ///< every layout with every theme
constexpr int kStartMHz = 50;
constexpr int kStopMHz = 850;
constexpr int kPoints = 401;
constexpr int kLogFillerLines = 10'000;
constexpr double kMsPerPoint = 0.5;
constexpr double kTolerance = 1e-4;
constexpr double kBytesPerMiB = 1 << 20;

struct Memory
{
    double heapMiB = 0.0;
    double residentMiB = 0.0;
};

/// Caches are trimmed and pages are handed back now and then, so the figures wander by a little.
/// Qt's style sheet cache also keeps a kilobyte for each combo box of a replaced chart.
constexpr Memory kAllowedGrowth{.heapMiB = 0.5, .residentMiB = 4.0};

Memory measureMemory()
{
    const struct mallinfo2 heap = mallinfo2();
    QFile file("/proc/self/statm");
    const double pages = file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(1).toDouble() : 0.0;
    return {double(heap.uordblks + heap.hblkhd) / kBytesPerMiB, pages * double(getpagesize()) / kBytesPerMiB};
}

/// The median of the later half of the samples less that of the earlier half.
double growthMiB(const QList<Memory>& samples, double Memory::*figure)
{
    const auto median = [figure](QList<Memory> part) {
        std::ranges::sort(part, {}, figure);
        return part.at(part.size() / 2).*figure;
    };
    const qsizetype half = samples.size() / 2;
    return median(samples.last(half)) - median(samples.first(half));
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool isWhole(const QString& path, const MeasurementRig& rig)
{
    QFile file(path);
    const QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    Sweep points;
    return text.endsWith('\n') && readTouchstone(text, &points) && points.size() == kPoints &&
           points.first().freq == kStartMHz * 1e6 && points.last().freq == kStopMHz * 1e6 &&
           std::ranges::all_of(points, [&rig](const SweepPoint& point) {
               return std::abs(point.s11 - rig.truth(point.freq).s11) < kTolerance;
           });
}

/// The off-screen platform complains of every change of the window's least size.
void printMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (!text.contains("propagateSizeHints"))
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

class Endurance
{
public:
    explicit Endurance(Profile family)
        : analyser_(family, kMsPerPoint)
    {
        rig_.connectDevice();
        rig_.setStimulus(kStartMHz, kStopMHz, kPoints);
        rig_.sweep();
        rig_.get<Markers>().setMarkerEnabled(0, true);

        Settings saving;
        saving.autoSaveOn = true;
        saving.autoSaveDir = folder_.path();
        rig_.get<Exporter>().applySettings(saving);
        QObject::connect(&sweeps_, &SweepControl::sweepFinished, &sweeps_, [this](bool ok) { sweepCount_ += ok; });
        sweeps_.toggleContinuous(true);

        // The log grows until it is full, which would look like a leak.
        for (int line = 0; line < kLogFillerLines; ++line)
            logMessage(LogLevel::Info, "Saved to " + folder_.filePath(QString::number(line)));
    }

    bool run(int minutes)
    {
        QList<Memory> samples;
        for (int round = 1; round <= kRounds; ++round) {
            for (int change = 0; change < kChangesPerRound; ++change) {
                const QDeadlineTimer next(minutes * 60'000 / (kRounds * kChangesPerRound));
                changeLooks();
                runFor(int(next.remainingTime()));
            }
            const int files = checkFiles();
            const Memory memory = measureMemory();
            std::printf("round %2d: %6d sweeps, %5d files, heap %6.2f MiB, resident %6.1f MiB\n", round, sweepCount_,
                        fileCount_, memory.heapMiB, memory.residentMiB);
            std::fflush(stdout);
            if (round > kWarmUpRounds)
                samples.append(memory);
            if (files == 0 || !survivesCablePull()) {
                std::puts("Sweeping has stopped.");
                return false;
            }
        }
        checkFiles();
        const double heap = growthMiB(samples, &Memory::heapMiB);
        const double resident = growthMiB(samples, &Memory::residentMiB);
        std::printf("%d of %d files are not whole. Growth after warm-up: heap %+.2f MiB, resident %+.2f MiB\n",
                    brokenCount_, fileCount_, heap, resident);
        return brokenCount_ == 0 && heap < kAllowedGrowth.heapMiB && resident < kAllowedGrowth.residentMiB;
    }

private:
    void changeLooks()
    {
        constexpr std::array kThemes{Theme::Light, Theme::Dark, Theme::Auto};
        const int step = changeCount_++;
        rig_.get<ChartGrid>().setDisplayLayout(step % kChartLayoutCount);
        rig_.get<Appearance>().setUiLanguage(languageCode(step % int(languageTable().size())));
        rig_.get<Appearance>().setUiThemeChoice(kThemes.at(step % kThemes.size()));
    }

    bool survivesCablePull()
    {
        analyser_.unplug();
        if (!waitUntil([this] { return !sweeps_.deviceConnected(); }))
            return false;
        analyser_.plug();
        return waitUntil([this, before = sweepCount_] { return sweeps_.continuous() && sweepCount_ > before; });
    }

    /// Checks and deletes the files saved since the last call, and returns their number.
    int checkFiles()
    {
        const QFileInfoList files = QDir(folder_.path()).entryInfoList(QDir::Files | QDir::Hidden);
        for (const QFileInfo& file : files) {
            if (!isWhole(file.filePath(), analyser_.rig)) {
                std::printf("Not whole: %s\n", qPrintable(file.fileName()));
                ++brokenCount_;
            }
            QFile::remove(file.filePath());
        }
        fileCount_ += int(files.size());
        return int(files.size());
    }

    QTemporaryDir folder_;
    PluggedAnalyser analyser_;
    WindowRig rig_{Hardware()};
    SweepControl& sweeps_ = rig_.get<SweepControl>();
    int changeCount_ = 0;
    int sweepCount_ = 0;
    int fileCount_ = 0;
    int brokenCount_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const ScratchHome home;
    qInstallMessageHandler(printMessage);
    const QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    const auto family = std::ranges::find(kProfiles, arguments.value(1, "SabrelVNA"), profileName);
    const int minutes = arguments.size() > 2 ? arguments[2].toInt() : kDefaultMinutes;
    if (family == kProfiles.end() || minutes < 1) {
        std::fputs("usage: umockdev-wrapper endurance [KestelVNA|MorvaVNA|SabrelVNA] [minutes]\n", stderr);
        return 2;
    }
    return Endurance(*family).run(minutes) ? 0 : 1;
}
