/*
 * Lets the user choose a firmware image, checks it and hands it to the device service for writing.
 * The window works in one of two modes, SabrelVNA or MorvaVNA bootloader, and setDevice selects
 * the mode, which decides the texts, the file filter and the way a file is read. browse fills
 * image_ through readImage and setImage, flash passes it on, and the service's signals come back
 * to onProgress and onFinished. busy_ spans the time from the request to the result and locks the
 * buttons meanwhile.
 */
#include "app/device/serial_flash_dialog.h"

#include "app/ui/controls.h"
#include "app/ui/literal_text.h"
#include "app/ui/prompts.h"
#include "app/ui/translate.h"
#include "app/ui/window_chrome.h"
#include "core/device/device_service.h"
#include "core/device/sabrel/sabrel_firmware.h"
#include "firmware/firmware_file.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

// What the window says in one mode. Title and hint are English texts that are translated when they
// are set, while the filter goes to the file prompt as it stands.
struct ModeTexts
{
    const char* title;
    const char* hint;
    const char* fileFilter;
};

constexpr ModeTexts kBootloaderTexts{
    "Firmware update (bootloader)",
    "The device is in bootloader (DFU) mode. Choose the MorvaVNA firmware (.bin) and flash it.",
    "Firmware (*.bin);;All files (*)",
};
constexpr ModeTexts kSabrelTexts{
    "SabrelVNA firmware update",
    "Choose a SabrelVNA firmware image (.vnafw).",
    "SabrelVNA firmware (*.vnafw)",
};

constexpr int kMaxTextWidth = 560;
/// One byte more than fits the device, so that the check sees an oversized file as such.
constexpr qsizetype kSabrelReadBytes = 1024 * 1024 + 1;

const ModeTexts& textsFor(bool sabrelMode)
{
    return sabrelMode ? kSabrelTexts : kBootloaderTexts;
}

} // namespace

// The window starts with the bootloader texts, matching the initial sabrelMode_, until setDevice
// is called. buildContents must come before updateButtons, which uses the buttons it creates.
SerialFlashDialog::SerialFlashDialog(DeviceService& service, QWidget* parent)
    : QDialog(parent)
    , service_(service)
{
    setTranslatedTitle(this, kBootloaderTexts.title);
    buildContents();
    updateButtons();
    installWindowChrome(this);
    resize(620, 520);

    // Queued also for a refusal, which the service emits from within requestFlash.
    connect(&service, &DeviceService::flashProgress, this, &SerialFlashDialog::onProgress, Qt::QueuedConnection);
    connect(&service, &DeviceService::flashFinished, this, &SerialFlashDialog::onFinished, Qt::QueuedConnection);
}

void SerialFlashDialog::buildContents()
{
    deviceLabel_ = makeLabel({}, LabelStyle::Strong);
    deviceLabel_->setWordWrap(true);
    hintLabel_ = makeFlashHint(kBootloaderTexts.hint, kMaxTextWidth);
    QLabel* warning = makeLabel("Do not disconnect the device while flashing.", LabelStyle::Note);
    warning->setObjectName("warnLabel");
    warning->setMaximumWidth(kMaxTextWidth);
    warning->setMinimumHeight(warning->fontMetrics().height() + 2);

    fileEdit_ = new QLineEdit;
    fileEdit_->setReadOnly(true);
    browseButton_ = makeButton("Choose firmware file...");
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(fileEdit_, 1);
    fileRow->addWidget(browseButton_);

    flashButton_ = makeButton("Flash firmware");
    QPushButton* closeButton = makeButton("Close");
    auto* actions = new QHBoxLayout;
    actions->addWidget(flashButton_, 1);
    actions->addWidget(closeButton, 1);

    QVBoxLayout* body = makeFlashWindowBody(this);
    body->addWidget(deviceLabel_);
    body->addWidget(hintLabel_);
    body->addWidget(warning);
    body->addLayout(fileRow);
    body->addLayout(actions);
    report_ = FlashReport::addTo(body);
    report_.progressBar->setValue(0);
    report_.logView->setObjectName("logView");

    connect(browseButton_, &QPushButton::clicked, this, &SerialFlashDialog::browse);
    connect(flashButton_, &QPushButton::clicked, this, &SerialFlashDialog::flash);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
}

// Without a connection the window falls back to bootloader mode.
void SerialFlashDialog::setDevice(const VnaInfo& info)
{
    const bool sabrelMode = service_.isConnected() && service_.isSabrel();
    // Each mode has its own file format and its own checks, so an image chosen in one mode must
    // not be carried into the other.
    if (sabrelMode != sabrelMode_ && !busy_)
        setImage({}, {});
    sabrelMode_ = sabrelMode;

    setTranslatedTitle(this, textsFor(sabrelMode_).title);
    setTranslatedText(hintLabel_, textsFor(sabrelMode_).hint);
    setTranslatedText(deviceLabel_, info.name);
}

// The Close button, the title bar and Escape all lead here, because QDialog's close event calls
// reject and is ignored if the dialog is still visible afterwards. During a bootloader flash the
// window may be closed; busy_ then stays set until the result arrives.
void SerialFlashDialog::reject()
{
    if (!(busy_ && sabrelMode_))
        QDialog::reject();
}

void SerialFlashDialog::updateButtons()
{
    browseButton_->setEnabled(!busy_);
    flashButton_->setEnabled(!busy_ && !image_.isEmpty());
}

// Cancelling the prompt or failing to read the file leaves the earlier choice in place. An image
// that does not suit the connected SabrelVNA clears it, so that the path shown and the button
// cannot refer to an older file after a refusal.
void SerialFlashDialog::browse()
{
    const QString path = chooseFirmwareFile(this, textsFor(sabrelMode_).fileFilter);
    if (path.isEmpty())
        return;
    const std::optional<QByteArray> image = readImage(path);
    if (!image)
        return;
    if (sabrelMode_ && !suitsSabrel(*image)) {
        setImage({}, {});
        return;
    }
    setImage(path, *image);
    report_.logView->appendPlainText(translateArgs("{0} ({1} bytes)", imageNameAndSize()));
}

// Returns nothing on failure, after the reason has gone to the log. An empty but readable file is
// not a failure here; it is the empty image_ that later keeps the flash button disabled.
std::optional<QByteArray> SerialFlashDialog::readImage(const QString& path)
{
    QString error;
    std::optional<QByteArray> image =
        sabrelMode_ ? readFileStart(path, kSabrelReadBytes, &error) : readFirmwareFile(path, &error);
    if (!image)
        report_.logView->appendPlainText(translateArgs("Cannot open {0}", {path}) + ": " + error);
    return image;
}

// The image is judged against the hardware id and revision that the service reports at this
// moment, and against whether its protocol check found a mismatch. The reason for a refusal goes
// to the log.
bool SerialFlashDialog::suitsSabrel(const QByteArray& image)
{
    const VnaInfo info = service_.info();
    QString error;
    if (checkSabrelFirmwareFile(image, info.hwId, info.hwRevision, &error, service_.protocolCheck().mismatch))
        return true;
    report_.logView->appendPlainText(error);
    return false;
}

// The one place that changes the image and its path, so that the two stay together and the flash
// button follows them. Empty arguments clear the choice.
void SerialFlashDialog::setImage(const QString& path, const QByteArray& image)
{
    image_ = image;
    fileEdit_->setText(path);
    updateButtons();
}

// Fills {0} and {1} of the log texts. The size is that of the bytes in memory, which are what gets
// flashed, even if the file has changed on disk since.
QStringList SerialFlashDialog::imageNameAndSize() const
{
    return {QFileInfo(fileEdit_->text()).fileName(), QString::number(image_.size())};
}

// The connected device must still be of the kind the window was fitted to, and a MorvaVNA must
// also be in its firmware update mode. If a SabrelVNA is connected while sabrelMode_ is false, the
// comparison fails and nothing is flashed.
bool SerialFlashDialog::canFlash() const
{
    if (image_.isEmpty() || busy_ || !service_.isConnected())
        return false;
    return sabrelMode_ == service_.isSabrel() && (sabrelMode_ || service_.isInFirmwareUpdateMode());
}

void SerialFlashDialog::flash()
{
    if (!canFlash())
        return;
    if (sabrelMode_) {
        const QString question = translate("Flash this firmware to the connected SabrelVNA?");
        // Another device may have been connected while the question was open.
        if (!prompts().confirm(this, windowTitle(), question) || !canFlash())
            return;
    }

    // The state is set before the request, so that a second click finds the button disabled and
    // onFinished has a set busy_ to clear.
    busy_ = true;
    updateButtons();
    report_.progressBar->setValue(0);
    report_.logView->appendPlainText(translateArgs("Flashing {0} ({1} bytes)...", imageNameAndSize()));
    service_.requestFlash(image_);
}

void SerialFlashDialog::onProgress(int percent)
{
    report_.progressBar->setValue(percent);
    // The percent sign after %2 has no digit behind it, so arg leaves it alone: 42 reads "Flashing
    // 42%" in English.
    setLiteralText(report_.statusLabel, QString("%1  %2%").arg(translate("Flashing"), QString::number(percent)));
}

// image_ is kept in both cases, so the same file can be flashed again without choosing it anew.
// After a failure the bar stays where the last progress left it.
void SerialFlashDialog::onFinished(bool ok, const QString& error)
{
    busy_ = false;
    updateButtons();
    if (ok) {
        report_.progressBar->setValue(100);
        announce("Firmware flashed. The device is restarting...");
    } else {
        announce("Flash failed: {0}", {error});
    }
}

/// Shows a result in the status line and in the log.
void SerialFlashDialog::announce(const QString& english, const QStringList& args)
{
    setTranslatedText(report_.statusLabel, english, args);
    report_.logView->appendPlainText(translateArgs(english, args));
}
