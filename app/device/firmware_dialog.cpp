/*
 * Lets the user pick a DFU device and a firmware file, and uploads the file or restarts the
 * device. The work is done by a FirmwareUpdater in a thread of its own, so that the window stays
 * responsive; its progress, log and finished signals come back to slots of this dialog. An
 * operation runs from beginOperation() to onFinished(), with the buttons disabled and a timer
 * refreshing the elapsed time. The thread is made for the first operation and kept until the
 * dialog is destroyed.
 */
#include "app/device/firmware_dialog.h"

#include "app/ui/controls.h"
#include "app/ui/literal_text.h"
#include "app/ui/translate.h"
#include "app/ui/window_chrome.h"
#include "firmware/firmware_updater.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>

namespace {

// The status counts whole seconds, so a faster timer would show nothing new.
constexpr int kStatusIntervalMs = 1000;

/// Of "Upload failed: detail", only the part before the colon has a translation.
QString translateFailure(const QString& message)
{
    // For "Upload failed: detail" the separator is at 13: "Upload failed" is translated and ":
    // detail" is added unchanged. A message without a separator, or with one at the very start, is
    // looked up whole.
    const qsizetype separator = message.indexOf(": ");
    return separator > 0 ? translate(message.first(separator)) + message.sliced(separator) : translate(message);
}

} // namespace

FirmwareDialog::FirmwareDialog(QWidget* parent, DfuAccess access)
    : QDialog(parent)
    , access_(std::move(access))
    , statusTimer_(new QTimer(this))
{
    setTranslatedTitle(this, "Firmware update (DFU)");
    buildContents();
    statusTimer_->setInterval(kStatusIntervalMs);
    connect(statusTimer_, &QTimer::timeout, this, &FirmwareDialog::updateStatus);
    installWindowChrome(this);
    resize(440, 280);
    // Fills the combo box and writes to the log, so it has to come after buildContents().
    refreshDevices();
}

FirmwareDialog::~FirmwareDialog()
{
    // The thread exists only once an operation has been started. quit() takes effect when the
    // worker returns to its event loop, so wait() blocks until a running upload has ended. Without
    // the wait the QThread would be destroyed while still running, which ends the program.
    if (workerThread_) {
        workerThread_->quit();
        workerThread_->wait();
    }
}

void FirmwareDialog::buildContents()
{
    deviceCombo_ = makeCombo();
    deviceCombo_->setMinimumWidth(260);
    QPushButton* refreshButton = makeButton("Refresh");
    firmwarePath_ = new QLineEdit;
    QPushButton* browseButton = makeButton("Browse...");
    uploadButton_ = makeButton("Upload");
    restartButton_ = makeButton("Restart device", "Leave DFU mode and start the firmware that is on the device");

    auto* fields = new QGridLayout;
    fields->addWidget(makeLabel("DFU device"), 0, 0);
    fields->addWidget(deviceCombo_, 0, 1);
    fields->addWidget(refreshButton, 0, 2);
    fields->addWidget(makeLabel("Firmware"), 1, 0);
    fields->addWidget(firmwarePath_, 1, 1);
    fields->addWidget(browseButton, 1, 2);
    fields->setColumnStretch(1, 1);

    auto* actions = new QHBoxLayout;
    actions->addWidget(uploadButton_, 1);
    actions->addWidget(restartButton_);

    QVBoxLayout* body = makeFlashWindowBody(this);
    body->addLayout(fields);
    body->addLayout(actions);
    report_ = FlashReport::addTo(body);
    report_.logView->setMinimumHeight(80);
    body->addWidget(makeFlashHint(
        "Put the device in DFU mode (restart with the jog/button held, or use its `dfu` command), then Refresh.", 400));

    connect(refreshButton, &QPushButton::clicked, this, &FirmwareDialog::refreshDevices);
    connect(browseButton, &QPushButton::clicked, this, &FirmwareDialog::browse);
    connect(uploadButton_, &QPushButton::clicked, this, &FirmwareDialog::upload);
    connect(restartButton_, &QPushButton::clicked, this, &FirmwareDialog::restartDevice);
}

void FirmwareDialog::refreshDevices()
{
    // Has to be read before clear(), which drops the items and their data. The selection is then
    // restored by location, as the device may have moved in the list.
    const std::optional<DfuDevice> previous = selectedDevice();
    deviceCombo_->clear();

    QStringList locations;
    for (const DfuDevice& device : access_.list()) {
        addLiteralItem(deviceCombo_, displayName(device), QVariant::fromValue(device));
        locations.append(device.location);
    }
    // This placeholder is added only to an empty list, so elsewhere the index in `locations`
    // equals the index in the combo box.
    if (locations.isEmpty())
        addTranslatedItem(deviceCombo_, "No DFU device found");
    if (previous && locations.contains(previous->location))
        deviceCombo_->setCurrentIndex(int(locations.indexOf(previous->location)));
    updateButtons();

    // Pressing Refresh with an unchanged list adds no line to the log.
    if (lastLocations_ != locations) {
        lastLocations_ = locations;
        onLog(translateArgs("Found {0} DFU device(s).", {QString::number(locations.size())}));
    }
}

std::optional<DfuDevice> FirmwareDialog::selectedDevice() const
{
    const QVariant item = deviceCombo_->currentData();
    // An item that carries no DfuDevice, or an empty combo box, gives nullopt. updateButtons(),
    // upload() and restartDevice() rely on this to tell that nothing usable is selected.
    return item.canConvert<DfuDevice>() ? std::optional(item.value<DfuDevice>()) : std::nullopt;
}

void FirmwareDialog::updateButtons()
{
    uploadButton_->setEnabled(!isRunning() && selectedDevice());
    // Unlike Upload, this stays enabled without a device; restartDevice() then explains in the log
    // what is missing.
    restartButton_->setEnabled(!isRunning());
}

void FirmwareDialog::browse()
{
    const QString path = chooseFirmwareFile(this, "Firmware (*.dfu *.hex *.bin);;All files (*)");
    if (!path.isEmpty())
        firmwarePath_->setText(path);
}

void FirmwareDialog::upload()
{
    if (isRunning())
        return;
    const std::optional<DfuDevice> device = selectedDevice();
    const QString path = firmwarePath_->text();
    if (!device || path.isEmpty()) {
        onLog(translate("Select a DFU device and a firmware file first."));
        return;
    }

    // No step is known yet, so updateStatus() leaves the status blank until the first progress
    // signal names one.
    beginOperation({});
    report_.progressBar->setValue(0);
    report_.logView->clear();
    onLog(translateArgs("Uploading {0} to {1}...", {path, displayName(*device)}));
    FirmwareUpdater* worker = updater();
    // The worker lives in the other thread, so the call is queued and runs there. The device and
    // path are captured by value because this function has returned by then and the user may
    // change the fields.
    QMetaObject::invokeMethod(worker, [worker, dev = *device, path] { worker->write(dev, path, true); });
}

void FirmwareDialog::restartDevice()
{
    if (isRunning())
        return;
    const std::optional<DfuDevice> device = selectedDevice();
    if (!device) {
        onLog(translate("Select a DFU device first."));
        return;
    }

    beginOperation("Restarting the device...");
    // Shows the step at once with 0%; otherwise the line would stay as it was until the first
    // timer tick a second later.
    updateStatus();
    FirmwareUpdater* worker = updater();
    QMetaObject::invokeMethod(worker, [worker, dev = *device] { worker->leave(dev); });
}

FirmwareUpdater* FirmwareDialog::updater()
{
    if (!updater_) {
        workerThread_ = new QThread(this);
        // Made without a parent, since an object with a parent cannot be moved to another thread.
        // The connection to QThread::finished deletes it instead.
        updater_ = new FirmwareUpdater(access_);
        updater_->moveToThread(workerThread_);
        connect(workerThread_, &QThread::finished, updater_, &QObject::deleteLater);
        // Sender and receiver are in different threads, so these signals are queued and the slots
        // run in the thread of the dialog, where widgets may be touched.
        connect(updater_, &FirmwareUpdater::progress, this, &FirmwareDialog::onProgress);
        connect(updater_, &FirmwareUpdater::log, this, &FirmwareDialog::onLog);
        connect(updater_, &FirmwareUpdater::finished, this, &FirmwareDialog::onFinished);
        workerThread_->start();
    }
    return updater_;
}

void FirmwareDialog::beginOperation(const QString& step)
{
    step_ = step;
    percent_ = 0;
    // The clock is the one from `access_`, and showStatus() must read the same one for the
    // difference to mean anything.
    startedMs_ = access_.clock.nowMs();
    statusTimer_->start();
    // Comes last, so that the buttons are set from the state of the operation that has just begun.
    updateButtons();
}

void FirmwareDialog::onProgress(int percent, const QString& step)
{
    report_.progressBar->setValue(percent);
    step_ = step;
    percent_ = percent;
    updateStatus();
}

void FirmwareDialog::onLog(const QString& line)
{
    report_.logView->appendPlainText(line);
}

void FirmwareDialog::onFinished(bool ok, const QString& message)
{
    // Stopped first, or a later tick would replace the final message with the progress text.
    statusTimer_->stop();
    if (ok)
        report_.progressBar->setValue(100);
    // The form of arg() with two strings fills both places in one pass, so a "%1" inside `message`
    // is left as it is.
    onLog(QString("[%1] %2").arg(translate(ok ? "OK" : "FAIL"), message));
    // Has to come before `startedMs_` is reset, since the final text includes the total time,
    // which would otherwise read 0 s. A failure may carry an untranslated detail after a colon,
    // hence the separate function.
    showStatus(ok ? translate(message) : translateFailure(message));
    step_.clear();
    startedMs_.reset();
    updateButtons();
}

void FirmwareDialog::updateStatus()
{
    if (step_.isEmpty())
        setLiteralText(report_.statusLabel, {});
    else
        showStatus(QString("%1  %2%").arg(translate(step_), QString::number(percent_)));
}

/// Shows `text` and the seconds that the operation has taken so far.
void FirmwareDialog::showStatus(const QString& text)
{
    // Whole seconds, rounded down: 2999 ms shows as 2 s. Without a running operation it is 0.
    const qint64 seconds = startedMs_ ? (access_.clock.nowMs() - *startedMs_) / 1000 : 0;
    setLiteralText(report_.statusLabel, QString("%1  ·  %2 s").arg(text, QString::number(seconds)));
}
