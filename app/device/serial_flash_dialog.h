#pragma once

#include "app/device/flash_report.h"

#include <QByteArray>
#include <QDialog>

#include <optional>

class DeviceService;
class QLineEdit;
class QPushButton;
struct VnaInfo;

/// The window that writes firmware over the analyser's own link: to a connected SabrelVNA, or to a MorvaVNA in its
/// bootloader. The service does the writing.
class SerialFlashDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SerialFlashDialog(DeviceService& service, QWidget* parent = nullptr);

    /// Fits the window to the device that is connected now. Call it before each showing.
    void setDevice(const VnaInfo& info);

    /// Closes the window, unless a SabrelVNA is being flashed.
    void reject() override;

private:
    void buildContents();
    void updateButtons();

    void browse();
    std::optional<QByteArray> readImage(const QString& path);
    bool suitsSabrel(const QByteArray& image);
    void setImage(const QString& path, const QByteArray& image);
    QStringList imageNameAndSize() const;

    bool canFlash() const;
    void flash();
    void onProgress(int percent);
    void onFinished(bool ok, const QString& error);
    void announce(const QString& english, const QStringList& args = {});

    DeviceService& service_;

    QLabel* deviceLabel_ = nullptr;
    QLabel* hintLabel_ = nullptr;
    QLineEdit* fileEdit_ = nullptr;
    QPushButton* browseButton_ = nullptr;
    QPushButton* flashButton_ = nullptr;
    FlashReport report_;

    QByteArray image_;
    bool busy_ = false;       ///< a flash has been requested and its result is still to come
    bool sabrelMode_ = false; ///< otherwise the window serves a MorvaVNA bootloader
};
