/*
 * Builds one labelled row for each device setting and shows the rows that suit the connected
 * device. User input goes from a control straight to a setter of DeviceSettings. The other way,
 * showSettings() fills the controls from the stored wishes, while the bandwidths and the dBm power
 * are filled by followDevice() with what the service reports. Values that the code itself puts
 * into a control must not come back as user input, or they would overwrite the stored wishes.
 */
#include "app/device/device_settings_section.h"

#include "app/device/device_settings.h"
#include "app/ui/named.h"
#include "app/ui/translate.h"
#include "core/base/formatting.h"
#include "core/device/device_service.h"

#include <QDoubleSpinBox>

namespace {

// The number is both the label and the value: 16 becomes the item "16×" with the value 16.
QList<ComboItem> ifAverageItems()
{
    QList<ComboItem> items;
    for (const int count : kIfAverageChoices)
        items.append({QString("%1×").arg(count), count});
    return items;
}

/// Each control stands in a row of its own, with its label.
void showRow(QWidget* control, bool visible, bool enabled = true)
{
    // Hiding the parent takes the label away with the control; hiding the control alone would
    // leave the label standing.
    control->parentWidget()->setVisible(visible);
    control->setEnabled(enabled);
}

} // namespace

DeviceSettingsSection::DeviceSettingsSection(const DeviceService& service, DeviceSettings& settings, QWidget* parent)
    : PanelSection(parent)
    , service_(service)
    , settings_(settings)
{
    const QList<ComboItem> levels{{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}};
    ifAverageCombo_ = addCombo("ifAverageCombo", "IF averaging", ifAverageItems(), &DeviceSettings::setMorvaIfAverage);
    // Starts without items, as the list comes from the device in showBandwidths().
    kestelIfbwCombo_ = addCombo("kestelIfbwCombo", "IF bandwidth", {}, &DeviceSettings::setKestelIfBandwidth);
    setTranslatedToolTip(kestelIfbwCombo_, "KestelVNA IF bandwidth (firmware menu entries)");
    powerCombo_ = addCombo("powerCombo", "Power",
                           {{"Auto", kKestelPowerSettingAuto}, {"0", 0}, {"1", 1}, {"2", 2}, {"3 (max)", 3}},
                           &DeviceSettings::setKestelPower);
    powerLowCombo_ = addCombo("powerLowCombo", "Power <100 MHz", levels, &DeviceSettings::setMorvaPowerLf);
    powerHighCombo_ = addCombo("powerHighCombo", "Power >100 MHz", levels, &DeviceSettings::setMorvaPowerHf);
    channelsCombo_ = addCombo("channelsCombo", "Channels", {{"S11 + S21", 0}, {"S11 only", 1}, {"S21 only", 2}},
                              &DeviceSettings::setMorvaChannels);

    // Without keyboard tracking, or typing "-30" would put out −3 dBm first.
    powerDbmSpin_ =
        named("powerDbmSpin", makeSpin({.min = -327.68, .max = 327.67, .step = 0.25, .keyboardTracking = false}));
    form().addLabelledRow("Power (dBm)", powerDbmSpin_);
    connect(powerDbmSpin_, &QDoubleSpinBox::valueChanged, &settings, &DeviceSettings::setSabrelPower);
    ifbwCombo_ = addCombo("ifbwCombo", "IF bandwidth (Hz)", {}, &DeviceSettings::setSabrelIfBandwidth);

    // Connected for later records; the call below is still needed to show the values that
    // `settings` already holds.
    connect(&settings, &DeviceSettings::changed, this, &DeviceSettingsSection::showSettings);
    showSettings();
}

QComboBox* DeviceSettingsSection::addCombo(const QString& name, const QString& label, const QList<ComboItem>& items,
                                           void (DeviceSettings::*set)(int))
{
    // The items go in before the signal is connected, so filling the new combo box sends nothing
    // to the device.
    QComboBox* combo = named(name, makeCombo(items));
    form().addLabelledRow(label, combo);
    // The signal also fires when code changes the index, not just the user, which is why
    // showSettings() sets its values quietly. `set` is bound to the settings object by pointer, so
    // that object has to outlive this section.
    connect(combo, &QComboBox::currentIndexChanged, this,
            [combo, send = std::function<void(int)>(std::bind_front(set, &settings_))] { send(comboValue(combo)); });
    return combo;
}

void DeviceSettingsSection::followDevice()
{
    // Without a connection the kind counts as None, whatever the service still reports.
    const DeviceKind kind = service_.isConnected() ? service_.deviceKind() : DeviceKind::None;
    const bool none = kind == DeviceKind::None;
    const bool kestel = kind == DeviceKind::Kestel;
    const bool morva = kind == DeviceKind::Morva;
    const bool simulator = kind == DeviceKind::Simulator;
    // This family also has to be ready, since its rows show limits and values read from the
    // device. Until then `none` and `sabrel` are both false and all rows are hidden.
    const bool sabrel = kind == DeviceKind::Sabrel && service_.isReady();
    const bool hasBandwidths = !service_.ifBandwidths().isEmpty();

    // Without a device the row is visible but greyed out, as are the two band powers and the
    // channels below. The simulator gets it enabled.
    showRow(ifAverageCombo_, none || morva || simulator, !none);
    setTranslatedToolTip(ifAverageCombo_, morva ? "MorvaVNA IF averaging (register 0x30)"
                                                : "A MorvaVNA register; a KestelVNA uses IF bandwidth instead.");
    // With an empty bandwidth list there is nothing to choose, so this row is hidden; the row of
    // the Sabrel family stays visible and is only disabled.
    showRow(kestelIfbwCombo_, (kestel || simulator) && hasBandwidths);
    showRow(powerCombo_, kestel);
    for (QComboBox* combo : {powerLowCombo_, powerHighCombo_, channelsCombo_})
        showRow(combo, none || morva, morva);
    showRow(powerDbmSpin_, sabrel);
    showRow(ifbwCombo_, sabrel, hasBandwidths);

    if (kestel || simulator)
        showBandwidths(kestelIfbwCombo_);
    if (sabrel) {
        showBandwidths(ifbwCombo_);
        showSabrelPower();
    }
}

void DeviceSettingsSection::showSettings()
{
    // Covers the settings whose choices are fixed. The two bandwidths and the dBm power are
    // missing on purpose from this list, because they show the device's state rather than the
    // wish.
    const Settings& values = settings_.values();
    setQuietly(ifAverageCombo_, values.morvaIfAverage);
    setQuietly(powerCombo_, values.kestelPower);
    setQuietly(powerLowCombo_, values.morvaPowerLf);
    setQuietly(powerHighCombo_, values.morvaPowerHf);
    setQuietly(channelsCombo_, values.morvaChannels);
}

/// The device's own list, and the bandwidth that it really uses.
void DeviceSettingsSection::showBandwidths(QComboBox* combo) const
{
    const QList<int> bandwidths = service_.ifBandwidths();
    QList<ComboItem> items;
    for (const int hz : bandwidths)
        items.append({formatFrequency(hz, 6), hz});
    // The selected item is the bandwidth in use, which can differ from the stored wish, for
    // instance when applyDeviceSettings() has held back one that the device does not list.
    syncComboItems(combo, items, service_.ifBandwidth());
}

void DeviceSettingsSection::showSabrelPower()
{
    // Both calls below can change the value and so emit valueChanged. A wish of 5 dBm shown on a
    // device that ends at 0 would then come back as 0 and replace the stored 5.
    const QSignalBlocker blocker(powerDbmSpin_);
    const VnaInfo info = service_.info();
    // The range has to come first, as a spin box clamps a new value to the range it has at that
    // moment.
    powerDbmSpin_->setRange(info.minPowerDbm, info.maxPowerDbm);
    powerDbmSpin_->setValue(service_.sabrelPowerDbm());
}
