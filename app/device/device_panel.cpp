/*
 * Builds the device panel from top to bottom and ties its controls to the connection, the
 * simulator and the device tools. Clicks go out to those objects, and their signals bring the
 * resulting state back into the widgets. showConnection covers the port list and connect button,
 * showSimulator the model and import note, and followDevice which groups suit the present device.
 * The add functions have to run first, since these three use the widgets they create.
 */
#include "app/device/device_panel.h"

#include "app/device/connection.h"
#include "app/device/device_settings_section.h"
#include "app/device/device_texts.h"
#include "app/device/device_tools.h"
#include "app/device/simulator_control.h"
#include "app/ui/literal_text.h"
#include "app/ui/named.h"
#include "app/ui/status_line.h"
#include "app/ui/translate.h"
#include "core/base/log.h"
#include "core/device/device_service.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kGroupSpacingPx = 4;
constexpr int kMinPortComboWidthPx = 140;

// A label with nothing to say is hidden, so that it takes up no room in the layout.
void report(QLabel* label, const QString& text)
{
    setLiteralText(label, text);
    label->setVisible(!text.isEmpty());
}

} // namespace

DevicePanel::DevicePanel(const DeviceService& service, Connection& connection, SimulatorControl& simulator,
                         DeviceSettings& settings, DeviceTools& tools, const StatusLine& status, QWidget* window)
    : PanelWindow("Device", window)
    , service_(service)
    , connection_(connection)
    , simulator_(simulator)
    , tools_(tools)
{
    // The order of these calls is the order of the sections in the panel.
    addPortControls();
    addSimulatorControls();
    addFirmwareButtons();
    addInformation(status);
    addTools();
    settingsSection_ = form().add(new DeviceSettingsSection(service, settings));
    addDiagnostics();
    form().addStretch();

    // These labels hold finished text put together in code, so a change of language has to compose
    // it anew.
    onRetranslate(this, [this] {
        showSimulator();
        updateDeviceInfo();
    });
    showConnection();
    showSimulator();
    followDevice();
}

void DevicePanel::addPortControls()
{
    portCombo_ = named("portCombo", new QComboBox);
    portCombo_->setMinimumWidth(kMinPortComboWidthPx);
    QPushButton* refreshButton = makeButton("Refresh");
    form().addRow({makeLabel("Port"), {portCombo_, 1}, refreshButton});
    connectButton_ = form().add(named("connectButton", makeToggleButton("Connect")));

    // The id is passed on, not the visible text. The "(no ports)" entry carries an empty id, which
    // selectPort ignores as it is not in the list.
    connect(portCombo_, &QComboBox::currentIndexChanged, this,
            [this] { connection_.selectPort(portCombo_->currentData().toString()); });
    connect(refreshButton, &QPushButton::clicked, &connection_, &Connection::refreshPorts);
    // A click flips the button's checked state by itself. The changed() signal that follows sets
    // it to the real state, for example back to unchecked when no port was found.
    connect(connectButton_, &QPushButton::clicked, &connection_, &Connection::toggleConnect);
    connect(&connection_, &Connection::changed, this, &DevicePanel::showConnection);
}

void DevicePanel::addSimulatorControls()
{
    QList<ComboItem> models;
    for (const SimDutEntry& entry : simDutModels())
        models.append({entry.name, entry.model});
    simDutCombo_ = named("simDutCombo", makeCombo(models));

    PanelForm group = form().addGroup(kGroupSpacingPx);
    simulatorGroup_ = group.widget();
    QPushButton* simulatorButton = named("simulatorButton", makeButton("Simulator"));
    group.addRow({simulatorButton, {simDutCombo_, 1}});
    QPushButton* demoButton = group.add(named("sabrelDemoButton", makeButton("SabrelVNA demo")));
    QPushButton* importButton =
        group.add(named("importDutButton", makeButton("Import .s1p/.s2p (simulator)",
                                                      "Replay a measured Touchstone file as the simulated DUT")));
    deviceHint_ = group.add(makeReportLabel(LabelStyle::Dim));

    connect(simulatorButton, &QPushButton::clicked, &simulator_, &SimulatorControl::connectSimulator);
    // Takes effect for choices made in the combo box; showSimulator goes the other way and sets
    // the box from the simulator's model.
    connect(simDutCombo_, &QComboBox::currentIndexChanged, this,
            [this] { simulator_.setSimDut(comboValue<SimDut>(simDutCombo_)); });
    connect(demoButton, &QPushButton::clicked, &simulator_, &SimulatorControl::connectDemo);
    connect(importButton, &QPushButton::clicked, &simulator_, &SimulatorControl::browseSimulatorDut);
    connect(&simulator_, &SimulatorControl::fileImported, this, &DevicePanel::showSimulator);
}

void DevicePanel::addFirmwareButtons()
{
    dfuButton_ = form().add(named(
        "dfuButton", makeButton("Firmware update (DFU)...", "Flash the bootloader of a VNA that is in DFU mode")));
    sabrelFirmwareButton_ = form().add(named("sabrelFirmwareButton", makeButton("SabrelVNA firmware update…")));
    connect(dfuButton_, &QPushButton::clicked, &tools_, &DeviceTools::openDfuWindow);
    // The button's visibility is only as fresh as the last followDevice, so the device is asked
    // again at the moment of the click.
    connect(sabrelFirmwareButton_, &QPushButton::clicked, this, [this] {
        if (service_.isConnected() && service_.isSabrel())
            tools_.openFirmwareWindow();
    });
}

void DevicePanel::addInformation(const StatusLine& status)
{
    QLabel* statusLabel = form().add(named("statusLabel", makeReportLabel(LabelStyle::Plain)));
    // Holds the status line by reference, which must therefore outlive the label. The label is the
    // context of the connection below, so the updates end when it is destroyed.
    const auto showStatus = [statusLabel, &status] { setLiteralText(statusLabel, status.text()); };
    showStatus();
    connect(&status, &StatusLine::changed, statusLabel, showStatus);
    onRetranslate(statusLabel, showStatus);

    deviceInfoLabel_ = form().add(makeReportLabel(LabelStyle::Dim));
    deviceStatsLabel_ = form().add(makeReportLabel(LabelStyle::Dim));
}

void DevicePanel::addTools()
{
    PanelForm group = form().addGroup(kGroupSpacingPx);
    toolsGroup_ = group.widget();
    QPushButton* batteryButton = named("batteryButton", makeButton("Read battery"));
    QLabel* batteryLabel = named("batteryLabel", makeLabel("—"));
    group.addRow({batteryButton, {batteryLabel, 1}});
    QPushButton* screenshotButton = group.add(named("screenshotButton", makeButton("Screenshot")));
    QPushButton* setClockButton = group.add(named("setClockButton", makeButton("Set clock")));

    connect(batteryButton, &QPushButton::clicked, &tools_, &DeviceTools::readBattery);
    // Fixed to three decimals, so 3.7 is shown as "3.700 V" and the text keeps its width between
    // readings.
    connect(&tools_, &DeviceTools::batteryRead, batteryLabel,
            [batteryLabel](double volts) { setLiteralText(batteryLabel, QString("%1 V").arg(volts, 0, 'f', 3)); });
    connect(screenshotButton, &QPushButton::clicked, &tools_, &DeviceTools::requestScreenshot);
    // The signal's flag goes straight into setDisabled: the button is locked while a screenshot is
    // pending and freed when the flag turns false.
    connect(&tools_, &DeviceTools::screenshotPendingChanged, screenshotButton, &QWidget::setDisabled);
    connect(setClockButton, &QPushButton::clicked, &tools_, &DeviceTools::setClock);
}

void DevicePanel::addDiagnostics()
{
    form().addLabel("Diagnostics", LabelStyle::SubHeader);
    showLogCheck_ = form().add(named("showLogCheck", makeCheckBox("Show log")));
    QCheckBox* monitor =
        form().add(named("commsMonitorCheck", makeCheckBox("Comms monitor (hex log of every transfer)",
                                                           "Log every serial transfer as hex bytes in the log dock")));
    connect(showLogCheck_, &QCheckBox::toggled, this, &DevicePanel::showLogToggled);
    connect(monitor, &QCheckBox::toggled, this, [](bool on) {
        setIoTrace(on);
        logMessage(LogLevel::Info, on ? "Comms monitor on" : "Comms monitor off");
    });
}

void DevicePanel::setShowLog(bool on)
{
    setQuietly(showLogCheck_, on);
}

void DevicePanel::followDevice()
{
    // The kind of device is asked for only while one is connected; otherwise both flags below are
    // false.
    const bool connected = service_.isConnected();
    const bool simulator = connected && service_.isSimulator();
    const bool sabrel = connected && service_.isSabrel();
    // A real device hides the simulator controls. They are there when nothing is connected, to
    // start one, and while one runs.
    simulatorGroup_->setVisible(!connected || simulator);
    // The model can be changed only while a simulator is connected; before that the box merely
    // shows it.
    simDutCombo_->setEnabled(simulator);
    dfuButton_->setVisible(tools_.dfuOffered());
    sabrelFirmwareButton_->setVisible(sabrel);
    // With nothing connected the tools stay visible. With a device they need it to be ready and
    // not a Sabrel, so they vanish while it is still getting ready.
    toolsGroup_->setVisible(!connected || (service_.isReady() && !sabrel));
    settingsSection_->followDevice();
    updateDeviceInfo();
}

void DevicePanel::showConnection()
{
    // Clearing and refilling the box changes its current index. Unblocked, that would call
    // selectPort with the first port and overwrite the user's selection before it is restored
    // below.
    const QSignalBlocker blocker(portCombo_);
    portCombo_->clear();
    for (const PortEntry& port : connection_.ports())
        addLiteralItem(portCombo_, port.text, port.id);
    if (connection_.ports().isEmpty())
        addTranslatedItem(portCombo_, "(no ports)", QString());
    // findData gives -1 for a port that is not listed, which becomes the first entry.
    portCombo_->setCurrentIndex(std::max(portCombo_->findData(connection_.selectedPort()), 0));

    const bool connecting = connection_.connecting();
    // connecting() covers only opens that the user asked for. During an automatic reconnection the
    // button stays enabled, and a click cancels the attempt.
    connectButton_->setEnabled(!connecting);
    // Stays pressed while connecting, so it does not pop up between the click and the answer.
    connectButton_->setChecked(connecting || connection_.connected());
    if (connecting)
        setTranslatedText(connectButton_, "Connecting…");
    else
        setTranslatedText(connectButton_, connection_.connected() ? "Disconnect" : "Connect");
}

void DevicePanel::showSimulator()
{
    // Set without signalling, so that showing the model does not choose it again through the
    // handler in addSimulatorControls.
    setQuietly(simDutCombo_, simulator_.model());
    report(deviceHint_, simulator_.importNote());
}

void DevicePanel::updateDeviceInfo()
{
    report(deviceInfoLabel_, deviceInfoText(service_));
    // After a disconnect the last figures are kept, so the totals of the ended connection can
    // still be read.
    if (service_.isConnected())
        shownStats_ = service_.linkStats();
    report(deviceStatsLabel_, linkStatsText(shownStats_));
}
