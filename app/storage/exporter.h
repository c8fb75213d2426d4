#pragma once

#include "core/files/touchstone.h"
#include "core/settings/settings_owner.h"

#include <QDeadlineTimer>
#include <QObject>

#include <functional>
#include <optional>

class CalibrationState;
class QDateTime;
class StatusLine;
class SweepControl;

/// The name of the `number`th automatically saved file: "bench-20240131-174502-7.s2p".
QString autoSaveName(const QString& prefix, const QDateTime& time, int number, bool twoPort);

/// Saves the corrected sweep as Touchstone or CSV, when asked or after every sweep. A result that is not a number
/// ("inf", "nan") is never written: the status line and the log say why, and an existing file stays as it was.
class Exporter : public QObject, public SettingsOwner
{
    Q_OBJECT

public:
    Exporter(const SweepControl& sweeps, const CalibrationState& calibration, StatusLine& status, QWidget* window);

    void saveS1P();
    void saveS2P();
    void saveCsv();
    /// Call it after every good sweep.
    void autoSaveSweep();

    TouchstoneFormat format() const { return format_; }
    void setFormat(TouchstoneFormat format) { format_ = format; }

    /// The beginning of file names, as typed.
    const QString& prefix() const { return prefix_; }
    void setPrefix(const QString& prefix) { prefix_ = prefix; }

    bool autoSaveOn() const { return autoSaveOn_; }
    const QString& autoSaveDir() const { return autoSaveDir_; }
    /// Without a folder to save into it asks for one first, and stays off if none is chosen.
    void toggleAutoSave(bool on);
    /// False when the user cancels.
    bool chooseAutoSaveFolder();

    void collectSettings(Settings& settings) const override;
    void applySettings(const Settings& settings) override;

signals:
    /// A settings record has been applied, or the auto-save switch or folder has been asked for.
    void changed();

private:
    /// A file's text, and the frequency of its first point that is not a number, if it has one.
    struct FileText
    {
        QString text;
        std::optional<double> nonFiniteHz;
    };

    void save(const QString& title, const QString& proposedName, const QString& filter,
              const std::function<FileText()>& compose);
    void refuse(const char* english, double nonFiniteHz);
    void withdrawRefusal();
    FileText touchstone(bool s2p) const;
    FileText csv() const;
    QString effectivePrefix() const;

    const SweepControl& sweeps_;
    const CalibrationState& calibration_;
    StatusLine& status_;
    QWidget* window_;

    TouchstoneFormat format_ = TouchstoneFormat::RI;
    QString prefix_;
    bool autoSaveOn_ = false;
    QString autoSaveDir_;
    QDeadlineTimer autoSavePause_;
    int autoSaveCounter_ = 0;
    bool autoSaveRefused_ = false; ///< the last sweep that auto-save tried held a value that is not a number
    QString refusalShown_;         ///< the refusal last put on the status line
};
