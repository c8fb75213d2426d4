/*
 * Builds the dialog, keeps the link to the module and runs the calibration. A run goes from
 * configuration() through validation to runProcedure(), which holds the UI thread while its step
 * callback lets pending events through. During that time busy_ stops those events from starting a
 * second run, closing the link or reading the coefficient sets. A successful result is stored
 * before the dialog accepts itself; failures end up as text in the status label.
 */
#include "app/calibration/ecal_dialog.h"

#include "app/calibration/ecal_analyser.h"
#include "app/ui/literal_text.h"
#include "app/ui/named.h"
#include "app/ui/panel_form.h"
#include "app/ui/translate.h"
#include "app/ui/window_chrome.h"
#include "core/base/log.h"
#include "core/device/device_service.h"
#include "core/device/usb_ids.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>

namespace {

constexpr int kWidthPx = 500;
constexpr int kRowSpacingPx = 4;

/// Swallows what the user does for as long as it lives.
class InputSink : public QObject
{
public:
    // A filter on the application object sees the events of all windows, not just this dialog's.
    // Qt drops it when the sink is destroyed, so its scope is its lifetime.
    InputSink() { QCoreApplication::instance()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        // Spontaneous close events come from the window system; a close() called by the program
        // still passes. A close event starts out accepted, so it has to be ignored explicitly as
        // well as swallowed for the window to stay open.
        const bool closing = event->type() == QEvent::Close && event->spontaneous();
        if (closing)
            event->ignore();
        return closing || event->isInputEvent();
    }
};

/// Clicks and keys that waited during a run were aimed at a window that seemed stuck, not at the outcome.
void dropHeldInput()
{
    // The sink has to exist before processEvents() delivers the waiting events, and it goes away
    // on return, when input works again.
    const InputSink sink;
    QCoreApplication::processEvents();
}

bool sabrelConnected(const DeviceService& service)
{
    return service.isConnected() && service.isSabrel();
}

QString usbIdText(quint16 id)
{
    // Pads to four hexadecimal digits, so 0x1a becomes "001a".
    return QString("%1").arg(id, 4, 16, QChar('0'));
}

FormGrid addSection(PanelForm& form, const QString& title)
{
    form.addLabel(title, LabelStyle::SubHeader);
    const FormGrid grid = form.addGrid(6, kRowSpacingPx);
    grid.layout()->setColumnMinimumWidth(0, 84);
    grid.layout()->setColumnStretch(1, 1);
    return grid;
}

QComboBox* makePortCombo(const QString& name, int selected)
{
    QComboBox* combo = named(name, makeCombo());
    // The port number is stored as the item's data as well as its text, which is what
    // configuration() reads back.
    for (int port = 1; port <= ecal::kPortCount; ++port)
        addLiteralItem(combo, QString::number(port), port);
    selectComboValue(combo, selected);
    return combo;
}

} // namespace

ECalDialog::ECalDialog(DeviceService& service, double startHz, double stopHz, int points, const ECalAccess& access,
                       QWidget* parent)
    : QDialog(parent)
    , service_(service)
    , startHz_(startHz)
    , stopHz_(stopHz)
    , points_(points)
    , listPorts_(access.listPorts)
    , module_(access.link, access.timing)
{
    setTranslatedTitle(this, "Electronic calibration (SabrelCAL)");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins({});
    PanelForm form(new QVBoxLayout);
    outer->addLayout(form.layout());
    form.layout()->setContentsMargins(10, 8, 10, 14);
    form.layout()->setSpacing(6);
    addModuleSection(form);
    addCalibrationSection(form);
    addRunSection(form);
    installWindowChrome(this);
    // The height is computed from the finished layout, so this comes after all sections and the
    // window chrome have been added.
    resize(kWidthPx, layout()->totalHeightForWidth(kWidthPx));

    fillPorts();
    // A single entry leaves the user no other one to pick, so no index change would start the
    // connection. The call is queued to run from the event loop, after the constructor has
    // returned. If the single entry is the placeholder, connectIfClosed() finds no port and does
    // nothing.
    if (moduleCombo_->count() == 1)
        QMetaObject::invokeMethod(this, &ECalDialog::connectIfClosed, Qt::QueuedConnection);
}

void ECalDialog::addModuleSection(PanelForm& form)
{
    moduleCombo_ = named("moduleCombo", makeCombo());
    QPushButton* refreshButton = named("refreshButton", makeButton("Refresh"));
    connectButton_ = named("connectButton", makeToggleButton("Connect"));
    statusLabel_ = named("statusLabel", makeLabel("Not connected", LabelStyle::Note));
    statusLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    FormGrid grid = addSection(form, "Module");
    grid.add("Port", makeRow({{moduleCombo_, 1}, refreshButton, connectButton_}, kRowSpacingPx));
    grid.add("Status", statusLabel_);

    // Picking another port connects only while the link is closed; an open link stays with its
    // module until it is disconnected.
    connect(moduleCombo_, &QComboBox::currentIndexChanged, this, &ECalDialog::connectIfClosed);
    connect(refreshButton, &QPushButton::clicked, this, &ECalDialog::refreshPorts);
    connect(connectButton_, &QPushButton::clicked, this, &ECalDialog::toggleConnect);
}

void ECalDialog::addCalibrationSection(PanelForm& form)
{
    setCombo_ = named("setCombo", makeCombo());
    QPushButton* refreshButton = named("refreshSetsButton", makeButton("Refresh sets"));
    connect(refreshButton, &QPushButton::clicked, this, &ECalDialog::refreshSets);
    port1Combo_ = makePortCombo("port1Combo", 1);
    port2Combo_ = makePortCombo("port2Combo", 2);
    QLabel* port2Label = makeLabel("Port 2");

    FormGrid grid = addSection(form, "Calibration");
    grid.add("Coefficient set", makeRow({{setCombo_, 1}, refreshButton}, kRowSpacingPx));
    grid.add("Port mapping",
             makeRow({makeLabel("Port 1"), {port1Combo_, 1}, port2Label, {port2Combo_, 1}}, kRowSpacingPx));

    // Without a SabrelVNA the second combo is hidden but still exists, so configuration() can read
    // it in either case. powerSpin_ stays null, which runProcedure() has to allow for.
    if (!sabrelConnected(service_)) {
        port2Label->hide();
        port2Combo_->hide();
        return;
    }
    const VnaInfo info = service_.info();
    // The range comes from the connected device and the box starts at its present power. A new
    // value takes effect only when a run reads it.
    const SpinSpec power{
        .min = info.minPowerDbm, .max = info.maxPowerDbm, .step = 0.25, .value = service_.sabrelPowerDbm()};
    powerSpin_ = grid.add("Power (dBm)", named("powerSpin", makeSpin(power)));
}

void ECalDialog::addRunSection(PanelForm& form)
{
    form.addStretch();
    progressBar_ = form.add(named("progressBar", new QProgressBar));
    progressBar_->setValue(0);
    progressBar_->setFormat("%p%");
    progressBar_->setMinimumHeight(16);

    QPushButton* calibrateButton = named("calibrateButton", makeButton("Calibrate"));
    QPushButton* closeButton = named("closeButton", makeButton("Close"));
    form.addRow({{calibrateButton, 1}, {closeButton, 1}});
    connect(calibrateButton, &QPushButton::clicked, this, &ECalDialog::runCalibration);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

void ECalDialog::fillPorts()
{
    // Clearing and filling the combo changes its current index, and each change would otherwise
    // call connectIfClosed() on a half-filled list.
    const QSignalBlocker blocker(moduleCombo_);
    // Read before clear(), which discards the selection along with the items.
    const QString previous = selectedPort();
    const QStringList ports = listPorts_();
    moduleCombo_->clear();
    for (const QString& port : ports)
        addLiteralItem(moduleCombo_, QString("%1  (SabrelCAL)").arg(port), port);
    if (ports.contains(previous))
        moduleCombo_->setCurrentIndex(moduleCombo_->findData(previous));
    if (ports.isEmpty()) {
        // The placeholder carries an empty port as its data, so selectedPort() tells it apart from
        // a real entry.
        addTranslatedItem(moduleCombo_, "(no SabrelCAL found)", QString());
        setStep("No SabrelCAL on a COM port (VID {0}:{1}). Plug it in and press Refresh.",
                {usbIdText(kSabrelCalUsbId.vendor), usbIdText(kSabrelCalUsbId.product)});
    }
}

QString ECalDialog::selectedPort() const
{
    return moduleCombo_->currentData().toString();
}

void ECalDialog::refreshPorts()
{
    fillPorts();
    connectIfClosed();
}

void ECalDialog::toggleConnect()
{
    if (!busy_) {
        if (module_.link.isOpen()) {
            ecal::disconnect(module_);
            setStep("Disconnected");
        } else if (selectedPort().isEmpty()) {
            setStep("No SabrelCAL found on a COM port - plug it in and press Refresh.");
        } else {
            connectIfClosed();
        }
    }
    // The click has already flipped the toggle button by itself. Setting it from the link on every
    // path, the busy one included, keeps it from showing a state the link is not in.
    showLinkState();
}

void ECalDialog::connectIfClosed()
{
    const QString port = selectedPort();
    if (module_.link.isOpen() || port.isEmpty())
        return;
    QString error;
    if (ecal::connect(module_, port, &error)) {
        showStatus(translate("Connected") + ": " + module_.identity);
        // The identity just shown stays in the status label unless reading the sets fails, in
        // which case the error replaces it.
        refreshSets();
    } else {
        setStep("Error: {0} - {1}", {port, error});
    }
    showLinkState();
}

void ECalDialog::showLinkState()
{
    const bool open = module_.link.isOpen();
    connectButton_->setChecked(open);
    setTranslatedText(connectButton_, open ? "Disconnect" : "Connect");
}

void ECalDialog::refreshSets()
{
    if (busy_ || !module_.link.isOpen())
        return;
    QStringList names;
    QString error;
    if (!ecal::listCoefficientSets(module_, &names, &error)) {
        showStatus(translate("Error:") + ' ' + error);
        return;
    }
    // Cleared only once the new names have arrived, so a failed read leaves the earlier list
    // usable.
    setCombo_->clear();
    for (const QString& name : names)
        addLiteralItem(setCombo_, name);
}

ecal::Config ECalDialog::configuration() const
{
    // twoPort is taken from the device connected at this moment, whereas the port and power
    // widgets were laid out for the one present when the dialog was built.
    return {.coefficientSet = setCombo_->currentText().trimmed(),
            .port1 = comboValue(port1Combo_),
            .port2 = comboValue(port2Combo_),
            .startHz = startHz_,
            .stopHz = stopHz_,
            .points = points_,
            .twoPort = sabrelConnected(service_)};
}

void ECalDialog::runCalibration()
{
    if (busy_)
        return;
    if (!module_.link.isOpen()) {
        setStep("Connect SabrelCAL first");
        return;
    }
    const ecal::Config config = configuration();
    if (QString error; !config.validate(&error)) {
        setStep(error);
        return;
    }

    const ecal::Result result = runProcedure(config);
    if (result.ok) {
        calibration_ = result.slot;
        twelveTerm_ = result.twelveTerm;
        progressBar_->setValue(100);
        // Comes after the members are set, because the caller reads calibration() and twelveTerm()
        // as soon as exec() returns.
        accept();
    } else if (!result.solverMessage.isEmpty()) {
        // A message from the solver takes precedence since it brings arguments for its
        // placeholders. The plain error is next, and a generic text stands in when that is empty
        // too.
        setStep(result.solverMessage, result.solverArgs);
    } else {
        setStep(result.error.isEmpty() ? "Calibration failed" : result.error);
    }
}

ecal::Result ECalDialog::runProcedure(const ecal::Config& config)
{
    busy_ = true;
    // Runs on every way out of the function. The analyser is declared later and so destroyed
    // earlier: the power is restored first, then the relays are reset. busy_ is cleared last
    // because dropHeldInput() processes events, and a slot called from there must still find the
    // dialog busy.
    const auto tidyUp = qScopeGuard([this] {
        if (QString error; !ecal::resetRelays(module_, &error))
            logMessage(LogLevel::Warning, QString("Could not reset SabrelCAL relays: %1").arg(error));
        dropHeldInput();
        busy_ = false;
    });

    const double powerDbm = powerSpin_ ? powerSpin_->value() : service_.sabrelPowerDbm();
    // A one-port run passes no power, which tells the analyser to leave the device's setting
    // alone.
    ECalAnalyser analyser(service_, config.twoPort ? std::optional(powerDbm) : std::nullopt);
    return ecal::run(module_, config, std::bind_front(&ECalAnalyser::sweep, &analyser),
                     [this](const ecal::StepText& step, int percent) {
                         setStep(step.text, step.args);
                         progressBar_->setValue(percent);
                         // Lets repaints and other events through between steps. Excluded input is
                         // not discarded but stays queued, which is why dropHeldInput() has to
                         // clear it at the end.
                         QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                     });
}

void ECalDialog::setStep(const QString& english, const QStringList& args)
{
    showStatus(translateArgs(english, args));
}

void ECalDialog::showStatus(const QString& text)
{
    setLiteralText(statusLabel_, text);
    // Qt does not make a window taller for a text that wraps.
    layout()->activate();
    // The window only ever grows here: if it is 300 high and the text needs 340 it becomes 340,
    // and a shorter text later leaves it at 340.
    resize(width(), std::max(height(), layout()->totalHeightForWidth(width())));
}
