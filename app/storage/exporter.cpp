/*
 * Writes the last sweep, with the calibration's correction applied, as Touchstone or CSV, either
 * on request or automatically after sweeps. Both ways compose the whole text first and refuse to
 * write it if a point is not finite, naming its frequency in the status line. The next successful
 * save takes that warning back. Auto-save keeps a minimum spacing between files and needs a
 * folder, and every change to its settings is announced through changed.
 */
#include "app/storage/exporter.h"

#include "app/calibration/calibration_state.h"
#include "app/sweep/sweep_control.h"
#include "app/ui/prompts.h"
#include "app/ui/saved_toast.h"
#include "app/ui/status_line.h"
#include "app/ui/translate.h"
#include "app/ui/user_files.h"
#include "core/base/formatting.h"
#include "core/base/log.h"
#include "core/files/csv.h"
#include "core/settings/settings.h"

#include <QDateTime>
#include <QDir>
#include <QSaveFile>
#include <QWidget>

namespace {

constexpr char kDefaultPrefix[] = "Quarlyn";
// Limits auto-save to about four files a second, however fast the sweeps come.
constexpr int kAutoSaveSpacingMs = 250;

constexpr char kNotANumber[] =
    "Not saved: the result at {0} is not a finite number. Check the port extension and the calibration.";
constexpr char kAutoSaveNotANumber[] = "Auto-save skips this sweep and the next like it: the result at {0} is not a "
                                       "finite number. Check the port extension and the calibration.";

/// Keeps a prefix from naming a folder.
QString withoutSeparators(QString prefix)
{
    return prefix.replace('/', '_').replace('\\', '_');
}

} // namespace

// The number keeps apart two sweeps saved within the same second. The prefix "a/b" with number 7
// and two ports gives "a_b-", the time, and then "-7.s2p". All four texts go into one arg call, so
// a prefix that contains "%1" is not itself replaced.
QString autoSaveName(const QString& prefix, const QDateTime& time, int number, bool twoPort)
{
    return QString("%1-%2-%3.%4")
        .arg(withoutSeparators(prefix), time.toString("yyyyMMdd-HHmmss"), QString::number(number),
             QString(twoPort ? "s2p" : "s1p"));
}

Exporter::Exporter(const SweepControl& sweeps, const CalibrationState& calibration, StatusLine& status, QWidget* window)
    : QObject(window)
    , sweeps_(sweeps)
    , calibration_(calibration)
    , status_(status)
    , window_(window)
    , prefix_(kDefaultPrefix)
{
}

void Exporter::saveS1P()
{
    save("Save S1P", withoutSeparators(effectivePrefix()) + ".s1p", "Touchstone (*.s1p)",
         [this] { return touchstone(false); });
}

void Exporter::saveS2P()
{
    save("Save S2P", withoutSeparators(effectivePrefix()) + ".s2p", "Touchstone (*.s2p)",
         [this] { return touchstone(true); });
}

void Exporter::saveCsv()
{
    save("Save CSV", "trace.csv", "CSV (*.csv)", [this] { return csv(); });
}

// The text is composed only after the path is known, so the file holds the sweep that is current
// when the user confirms, not the one from when the dialog opened.
void Exporter::save(const QString& title, const QString& proposedName, const QString& filter,
                    const std::function<FileText()>& compose)
{
    if (sweeps_.lastSweep().isEmpty())
        return;
    const QString path = prompts().saveFile(window_, translate(title), proposedName, filter);
    // A device of another family may have connected while the dialog was open, and that drops the sweep.
    if (path.isEmpty() || sweeps_.lastSweep().isEmpty())
        return;
    const FileText file = compose();
    if (file.nonFiniteHz) {
        refuse(kNotANumber, *file.nonFiniteHz);
    } else if (writeTextFile(window_, path, file.text, title)) {
        showSavedToast(window_, path);
        withdrawRefusal();
    }
}

void Exporter::autoSaveSweep()
{
    if (!autoSaveOn_ || sweeps_.lastSweep().isEmpty() || !autoSavePause_.hasExpired())
        return;
    // The pause begins before the text is composed, so a sweep that is then refused also counts
    // towards the spacing.
    autoSavePause_.setRemainingTime(kAutoSaveSpacingMs);

    const bool twoPort = sweeps_.lastSweepTwoPort();
    const FileText composed = touchstone(twoPort);
    if (composed.nonFiniteHz) {
        // Continuous sweeping would repeat it several times a second.
        if (!autoSaveRefused_)
            refuse(kAutoSaveNotANumber, *composed.nonFiniteHz);
        // Stays set until a sweep composes without a bad point, so a run of bad sweeps warns once
        // and a later run warns again.
        autoSaveRefused_ = true;
        return;
    }
    autoSaveRefused_ = false;

    // The number is used up even if the write below fails, so gaps in the numbering are possible.
    const QString name = autoSaveName(effectivePrefix(), QDateTime::currentDateTime(), ++autoSaveCounter_, twoPort);
    const QString path = QDir(autoSaveDir_).filePath(name);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        logMessage(LogLevel::Error, QString("Auto-save failed: cannot write %1").arg(path));
        return;
    }
    const QByteArray bytes = composed.text.toUtf8();
    // QSaveFile writes to a temporary file and puts it in place only on commit. After a short
    // write commit is not reached, so no partial file appears under the final name.
    if (file.write(bytes) == bytes.size() && file.commit()) {
        showSavedToast(window_, path);
        withdrawRefusal();
    } else {
        logMessage(LogLevel::Error, QString("Auto-save failed: %1 (%2)").arg(path, file.errorString()));
    }
}

void Exporter::refuse(const char* english, double nonFiniteHz)
{
    status_.warn(english, {formatFrequency(nonFiniteHz)});
    // The text is read back from the status line because that is the form, translated and filled
    // in, that withdrawRefusal has to compare with.
    refusalShown_ = status_.text();
}

/// A file has been saved since: the status line must not go on saying that none is.
void Exporter::withdrawRefusal()
{
    // A newer message may have replaced the warning in the meantime, and that one must stay.
    if (!refusalShown_.isEmpty() && status_.text() == refusalShown_)
        status_.clear();
    refusalShown_.clear();
}

// The format and the sweep are independent: s2p selects the file type, while lastSweepTwoPort
// tells the writer whether the sweep measured both ports.
Exporter::FileText Exporter::touchstone(bool s2p) const
{
    const Sweep data = calibration_.correctedData();
    // -1 stands for no bad point. If the writer sets it to 5, the result carries the frequency of
    // data[5] and the caller drops the text.
    qsizetype nonFinite = -1;
    QString text =
        s2p ? writeS2p(data, format_, sweeps_.headerComments(), sweeps_.lastSweepTwoPort(), kReferenceOhms, &nonFinite)
            : writeS1p(data, format_, sweeps_.headerComments(), kReferenceOhms, &nonFinite);
    return {std::move(text), nonFinite < 0 ? std::nullopt : std::optional(data[nonFinite].freq)};
}

Exporter::FileText Exporter::csv() const
{
    const Sweep data = calibration_.correctedData();
    qsizetype nonFinite = -1;
    QString text = writeCsv(data, sweeps_.lastSweepTwoPort(), &nonFinite);
    return {std::move(text), nonFinite < 0 ? std::nullopt : std::optional(data[nonFinite].freq)};
}

// A prefix of nothing but spaces counts as empty and gives the default, so a file name does not
// start with a bare dash or dot.
QString Exporter::effectivePrefix() const
{
    const QString trimmed = prefix_.trimmed();
    return trimmed.isEmpty() ? kDefaultPrefix : trimmed;
}

void Exporter::toggleAutoSave(bool on)
{
    const bool hasFolder = !autoSaveDir_.isEmpty() && QDir(autoSaveDir_).exists();
    // The folder prompt opens only when auto-save is being turned on without an existing folder.
    // If the user cancels it, autoSaveOn_ keeps its value.
    if (!on || hasFolder || chooseAutoSaveFolder()) {
        autoSaveOn_ = on;
        logMessage(LogLevel::Info, on ? "Auto-save on: every sweep is written as Touchstone" : "Auto-save off");
    }
    // Sent after a cancelled prompt too, so that a control which already shows "on" can return to
    // the real state.
    emit changed();
}

bool Exporter::chooseAutoSaveFolder()
{
    const QString folder = prompts().chooseFolder(window_, "Auto-save folder", autoSaveDir_);
    if (folder.isEmpty())
        return false;
    autoSaveDir_ = folder;
    logMessage(LogLevel::Info, QString("Auto-save folder: %1").arg(folder));
    emit changed();
    return true;
}

void Exporter::collectSettings(Settings& settings) const
{
    settings.tsFormat = format_;
    // A blank prefix is stored as the default name, not as blank.
    settings.prefix = effectivePrefix();
    settings.autoSaveOn = autoSaveOn_;
    settings.autoSaveDir = autoSaveDir_;
}

void Exporter::applySettings(const Settings& settings)
{
    format_ = settings.tsFormat;
    prefix_ = settings.prefix;
    autoSaveDir_ = settings.autoSaveDir;
    // Auto-save is not restored without a folder, because no prompt is opened here to ask for one.
    autoSaveOn_ = settings.autoSaveOn && !autoSaveDir_.isEmpty();
    emit changed();
}
