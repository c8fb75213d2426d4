/*
 * Stores calibrations in the settings and loads them back through a fresh store, so that a check
 * covers the full way to the disk. After the plain round trips come entries that cannot be used:
 * such an entry has to stay until another takes its place, and then to be copied to a file beside
 * the settings. The last two tests make that copy hard, first with a full disk and then with two
 * writers at once. Copies left in the folder are deleted before a test counts them, as earlier
 * runs use the same place.
 */
#include "app/storage/active_calibrations.h"
#include "core/base/units.h"
#include "core/settings/settings_store.h"
#include "tests/support/log_capture.h"
#include "tests/support/printers.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <latch>
#include <memory>

#include <gmock/gmock.h>
#include <sys/resource.h>

namespace {

// The entry of Profile::Sabrel. Tests use it to plant a document, or to see what is stored,
// without going through ActiveCalibrations.
constexpr char kKey[] = "profiles/activeCalibration/2";

StoredCalibration response()
{
    StoredCalibration stored;
    stored.slot.freqs = {1e6, 2e6};
    // 1.0 / 3 has no short decimal form, so a round trip that loses digits would fail the
    // comparison for equality.
    stored.slot.open = {{0.9, 0.1}, {1.0 / 3, -0.2}};
    stored.correction.s11Delay = 1.25e-9;
    return stored;
}

// The store lives only for this call, so a later load cannot be answered from its memory. Without
// a calibration the entry is removed.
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

/// For as long as it lives, every file that this process writes ends at `bytes`, as on a disk that is full from there:
/// a write beyond fails with EFBIG.
class FileSizeLimit
{
public:
    // Lowers the soft limit and keeps rlim_max as it was: an unprivileged process cannot raise a
    // hard limit again, so the destructor could not undo that.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &before_);
        const rlimit limit{bytes, before_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
        signal_ = std::signal(SIGXFSZ, SIG_IGN); // or the write would end the process
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, signal_);
    }
    Q_DISABLE_COPY_MOVE(FileSizeLimit)

private:
    rlimit before_{};
    void (*signal_)(int) = nullptr;
};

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
    // Having no frequency points is normal here and must not be reported as a damaged calibration.
    EXPECT_TRUE(log.lines(LogLevel::Warning).isEmpty());
}

TEST(ActiveCalibrations, OneThatCouldNotBeReadBackDoesNotReplaceAGoodOne)
{
    storeOnDisk(response());
    StoredCalibration broken = response();
    // The first point stays good, so the check has to look past it, and it has to come before the
    // write for the stored calibration to survive.
    broken.slot.open[1] = kNaN;
    const LogCapture log;
    storeOnDisk(broken);
    EXPECT_THAT(log.lines(LogLevel::Warning),
                testing::ElementsAre("Calibration not stored: Invalid complex coefficient in calibration slot."));
    EXPECT_EQ(loadFromDisk(), response());
}

TEST(ActiveCalibrations, OneThatCannotBeUsedIsKeptUntilAnotherTakesItsPlaceAndThenCopiedBesideTheSettings)
{
    const QString noTerms =
        "Its measured standards give no usable error terms. It is kept in the settings until another takes its place.";
    // Numbers come in pairs of real and imaginary part, one pair for each frequency: [1, 0, 2e-6,
    // 0] is 1 at 1 MHz and 0.000002 at 2 MHz. In the last document open and short are 1 and -1 at
    // the first point but both 0.5 at the second, where nothing tells them apart.
    const std::pair<QByteArray, QString> documents[] = {
        {"{\"freqs", "Not a calibration slot file."},
        {R"({"freqs": [], "kit": {}, "open": [0.5, 0]})", "Calibration has no frequency points."},
        {R"({"freqs": [], "kit": {}, "twelveTerm": {}})", "Calibration has no frequency points."},
        // Accepted by an earlier version: a thru of 2e-6 at one point, the same open and short.
        {R"({"freqs": [1e6, 2e6], "kit": {}, "thru": [1, 0, 2e-6, 0]})", noTerms},
        {R"({"freqs": [1e6, 2e6], "kit": {}, "open": [1, 0, 0.5, 0], "short": [-1, 0, 0.5, 0], "load": [0, 0, 0, 0]})",
         noTerms},
    };
    const QDir beside = QFileInfo(QSettings().fileName()).dir();
    for (const QFileInfo& file : beside.entryInfoList({"Quarlyn-unusable-calibration-*"}, QDir::Files))
        QFile::remove(file.filePath());
    QByteArrayList copied;
    QStringList named;
    for (const auto& [text, error] : documents) {
        // Both ways of giving the entry up are tried on each document: storing a good calibration,
        // and replace(), which here leaves the profile with none.
        for (const bool replaced : {false, true}) {
            // Written before the store is made, so that the store meets it as something from an
            // earlier run.
            QSettings().setValue(kKey, text);
            SettingsStore store;
            ActiveCalibrations calibrations(store);
            const LogCapture log;
            EXPECT_FALSE(calibrations.load(Profile::Sabrel)) << text.toStdString();
            EXPECT_EQ(log.lines(LogLevel::Warning), QStringList{"Saved calibration ignored: " + error});
            // Storing nothing after a failed load must not erase the entry, nor make a copy yet.
            calibrations.store(Profile::Sabrel, std::nullopt);
            store.flush();
            EXPECT_EQ(QSettings().value(kKey).toByteArray(), text);
            EXPECT_EQ(beside.entryList({"Quarlyn-unusable-calibration-*"}).size(), named.size());

            if (replaced)
                calibrations.replace(Profile::Sabrel, std::nullopt);
            else
                calibrations.store(Profile::Sabrel, response());
            store.flush();
            EXPECT_EQ(loadFromDisk(), replaced ? std::nullopt : std::optional(response()));
            copied << text;
            QStringList added = beside.entryList({"Quarlyn-unusable-calibration-SabrelVNA-*.json"}, QDir::Files);
            added.removeIf([&](const QString& name) { return named.contains(name); });
            ASSERT_EQ(added.size(), 1);
            named << added;
            QFile copy(beside.filePath(added[0]));
            ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
            EXPECT_EQ(copy.readAll(), text);
            // Warning 0 is the one from load(). value(1) gives an empty string if there is no
            // second one, so the check would fail without a crash.
            EXPECT_EQ(log.lines(LogLevel::Warning).value(1),
                      "The saved SabrelVNA calibration that could not be used was copied to " +
                          QDir::toNativeSeparators(copy.fileName()) + ", and is replaced now");
        }
    }
    // None has taken the place of another.
    QByteArrayList contents;
    // Five documents in two rounds make ten files. They are not listed in the order of writing, so
    // both lists are sorted before the comparison.
    for (const QFileInfo& file : beside.entryInfoList({"Quarlyn-unusable-calibration-*"}, QDir::Files)) {
        QFile copy(file.filePath());
        EXPECT_TRUE(copy.open(QIODevice::ReadOnly));
        contents << copy.readAll();
    }
    std::ranges::sort(contents);
    std::ranges::sort(copied);
    EXPECT_EQ(contents, copied);
}

TEST(ActiveCalibrations, OneThatCannotBeUsedNorCopiedStaysInTheSettingsAndTheLogSaysWhy)
{
    // A small document, and one larger than a file's buffer, as most calibrations are.
    QByteArray large = R"({"freqs": [], "kit": {}, "open": [)";
    for (int point = 0; point < 10'000; ++point)
        large += "0.5, 0, ";
    large += "0.5, 0]}";
    const QByteArray documents[] = {R"({"freqs": [], "kit": {}, "open": [0.5, 0]})", large};
    const QDir beside = QFileInfo(QSettings().fileName()).dir();
    const QString pattern = "Quarlyn-unusable-calibration-SabrelVNA-*.json";
    for (const QFileInfo& file : beside.entryInfoList({pattern}, QDir::Files))
        QFile::remove(file.filePath());
    const std::string tooLarge = std::strerror(EFBIG);

    for (const QByteArray& unusable : documents) {
        // The disk fills before the copy's first byte, or in the middle of it.
        for (const rlim_t room : {rlim_t(0), rlim_t(unusable.size() / 2)}) {
            const std::string what = std::to_string(unusable.size()) + " bytes, room for " + std::to_string(room);
            QSettings().setValue(kKey, unusable);
            SettingsStore store;
            ActiveCalibrations calibrations(store);
            const LogCapture log;
            EXPECT_FALSE(calibrations.load(Profile::Sabrel));
            // Pending settings are written before the limit starts, and the next flush comes after
            // it ends, so the limit meets the copy and not the settings file.
            store.flush();
            {
                const FileSizeLimit full(room);
                calibrations.store(Profile::Sabrel, response());
            }
            store.flush();
            ASSERT_EQ(log.lines(LogLevel::Error).size(), 1) << what;
            const std::string line = log.lines(LogLevel::Error)[0].toStdString();
            EXPECT_THAT(line, testing::StartsWith("The saved SabrelVNA calibration that could not be used stays in "
                                                  "the settings, and the SabrelVNA calibration, kit and port "
                                                  "extension are not stored until a copy of it can be written: "));
            EXPECT_THAT(line, testing::EndsWith(".json: " + tooLarge)) << what;
            EXPECT_EQ(QSettings().value(kKey).toByteArray(), unusable) << what;
            // A copy that was cut off halfway must not stay behind as if it were whole.
            EXPECT_THAT(beside.entryList({pattern}, QDir::Files), testing::IsEmpty()) << what;

            // Once there is room again, the next store copies it and takes its place.
            calibrations.store(Profile::Sabrel, response());
            store.flush();
            EXPECT_EQ(loadFromDisk(), response()) << what;
            const QStringList copies = beside.entryList({pattern}, QDir::Files);
            ASSERT_EQ(copies.size(), 1) << what;
            QFile copy(beside.filePath(copies[0]));
            ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
            EXPECT_EQ(copy.readAll(), unusable) << what;
            QFile::remove(copy.fileName());
        }
    }
}

TEST(ActiveCalibrations, TwoProgramsThatSetTheirUnusableOnesAsideInTheSameSecondKeepEveryCopy)
{
    constexpr int kCopiesEach = 200;
    const QDir beside = QFileInfo(QSettings().fileName()).dir();
    const QString pattern = "Quarlyn-unusable-calibration-SabrelVNA-*.json";
    for (const QFileInfo& file : beside.entryInfoList({pattern}, QDir::Files))
        QFile::remove(file.filePath());

    // Each program has a store of its own on the same settings, as two running programs have.
    QByteArrayList documents;
    // Lets both threads start together, so that they compete for file names.
    std::latch together(2);
    // Prepares a thread without starting it, so `documents` is filled before either thread runs.
    // Each document is cut-off JSON with a text of its own, ending in A0 or B17 for example, so
    // that a lost one can be told from the others.
    const auto program = [&](char name) {
        QByteArrayList own;
        for (int copy = 0; copy < kCopiesEach; ++copy)
            own << QByteArray("{\"freqs ") + name + QByteArray::number(copy);
        documents += own;
        return QThread::create([own, &together] {
            SettingsStore store;
            together.arrive_and_wait();
            for (const QByteArray& document : own) {
                store.setValue(kKey, document);
                ActiveCalibrations calibrations(store);
                EXPECT_FALSE(calibrations.load(Profile::Sabrel));
                calibrations.replace(Profile::Sabrel, std::nullopt);
            }
        });
    };
    const LogCapture log;
    const std::unique_ptr<QThread> programs[] = {std::unique_ptr<QThread>(program('A')),
                                                 std::unique_ptr<QThread>(program('B'))};
    for (const auto& thread : programs)
        thread->start();
    for (const auto& thread : programs)
        ASSERT_TRUE(thread->wait());

    QStringList copies;
    QStringList contents;
    // Listed by name, to match the sorted paths from the log at the end.
    for (const QFileInfo& file : beside.entryInfoList({pattern}, QDir::Files, QDir::Name)) {
        QFile copy(file.filePath());
        EXPECT_TRUE(copy.open(QIODevice::ReadOnly));
        copies << QDir::toNativeSeparators(copy.fileName());
        contents << copy.readAll();
    }
    QStringList lost;
    for (const QByteArray& document : std::as_const(documents)) {
        // A document is missing if one thread took a file name that the other had used and wrote
        // over its copy.
        if (!contents.contains(document))
            lost << document;
    }
    EXPECT_THAT(lost, testing::IsEmpty()) << lost.size() << " of " << documents.size() << " lost";
    EXPECT_EQ(contents.size(), documents.size());
    EXPECT_THAT(log.lines(LogLevel::Error), testing::IsEmpty());

    // Each warning names its own copy.
    QStringList named;
    for (const QString& line : log.lines(LogLevel::Warning)) {
        // Cuts the path out of the line: "... was copied to /a/b.json, and is replaced now" gives
        // /a/b.json.
        if (line.contains(" was copied to "))
            named << line.section(" was copied to ", 1).chopped(QString(", and is replaced now").size());
    }
    named.sort();
    EXPECT_EQ(named, copies);
}

} // namespace
