#pragma once

#include "app/device/flash_report.h"
#include "firmware/dfu_access.h"

#include <QDialog>
#include <QStringList>

#include <optional>

class FirmwareUpdater;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTimer;

/// The window that updates or restarts a device in the STM32 system bootloader. Closing only hides it, and an
/// operation goes on meanwhile.
class FirmwareDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FirmwareDialog(QWidget* parent = nullptr, DfuAccess access = {});
    /// Waits for a running operation, so that no device is left half-written.
    ~FirmwareDialog() override;

    /// Lists the bootloaders on the bus again, keeping the selection.
    void refreshDevices();

private:
    void buildContents();
    std::optional<DfuDevice> selectedDevice() const;
    void updateButtons();

    void browse();
    void upload();
    void restartDevice();

    FirmwareUpdater* updater();
    bool isRunning() const { return startedMs_.has_value(); }
    void beginOperation(const QString& step);
    void onProgress(int percent, const QString& step);
    void onLog(const QString& line);
    void onFinished(bool ok, const QString& message);
    void updateStatus();
    void showStatus(const QString& text);

    DfuAccess access_;
    std::optional<QStringList> lastLocations_; ///< none before the first refresh

    QComboBox* deviceCombo_ = nullptr;
    QLineEdit* firmwarePath_ = nullptr;
    QPushButton* uploadButton_ = nullptr;
    QPushButton* restartButton_ = nullptr;
    FlashReport report_;

    QThread* workerThread_ = nullptr; ///< created on first use, like the updater that lives on it
    FirmwareUpdater* updater_ = nullptr;

    QTimer* statusTimer_;
    std::optional<qint64> startedMs_; ///< set while an operation runs
    QString step_;                    ///< in English
    int percent_ = 0;
};
