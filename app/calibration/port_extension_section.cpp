/*
 * Binds spin boxes to fields of PortExtension through member pointers and keeps them in step with
 * CalibrationState in both directions. A user's edit goes through edit() into shown_, and from
 * there the whole extension goes to the state. A change made elsewhere comes back through the
 * changed signal, and the boxes are rewritten only if the state's extension differs from shown_.
 * The length boxes are a second view of the delays, worked out from the velocity factor, and the
 * extension has no separate value for them here.
 */
#include "app/calibration/port_extension_section.h"

#include "app/calibration/calibration_state.h"
#include "app/ui/named.h"
#include "core/base/units.h"

#include <QDoubleSpinBox>
#include <QGridLayout>

namespace {

constexpr int kSpinWidthPx = 150;
// Twelve decimals make the step of 1e-12 s the last digit shown.
constexpr SpinSpec kDelaySpec{.min = -0.001, .max = 0.001, .decimals = 12, .step = 1e-12, .minWidth = kSpinWidthPx};
constexpr SpinSpec kLengthSpec{.min = -1000, .max = 1000, .decimals = 6, .minWidth = kSpinWidthPx};
constexpr SpinSpec kDecibelSpec{.min = -100, .max = 100, .decimals = 6, .minWidth = kSpinWidthPx};
constexpr SpinSpec kFrequencySpec{.min = 0, .max = 1e12, .decimals = 6, .minWidth = kSpinWidthPx};
// The minimum of 0.1 keeps metresPerSecond() above zero, which the length boxes need because they
// divide by it.
constexpr SpinSpec kVelocitySpec{
    .min = 0.1, .max = 1, .decimals = 6, .step = 0.01, .value = 0.66, .minWidth = kSpinWidthPx};

/// Equal columns, so that the boxes of the three grids line up.
FormGrid addEvenGrid(PanelForm form)
{
    const FormGrid grid = form.addGrid();
    grid.layout()->setColumnStretch(0, 1);
    grid.layout()->setColumnStretch(1, 1);
    return grid;
}

} // namespace

// What differs between the ports, so that addPort can build the same controls for both. The fields
// are member pointers and therefore apply to whichever PortExtension is at hand.
struct PortExtensionSection::Port
{
    int number;
    SParam param;
    Field delay, dcLoss, loss, lossFreq;
    // The terminations passed to measurePortExtension by this port's Open and Short buttons.
    StandardIndex open, shorted;
};

PortExtensionSection::PortExtensionSection(CalibrationState& calibration)
    : calibration_(calibration)
{
    using E = PortExtension;
    form().addLabel("Port extension / electrical delay", LabelStyle::SubHeader);
    addPort(form(), {1, SParam::S11, &E::s11Delay, &E::s11DcLossDb, &E::s11LossDb, &E::s11LossFreq, StandardIndex::Open,
                     StandardIndex::Short});

    // Port 2 has a group of its own, so that setTwoPort can hide its heading, boxes and buttons
    // together.
    const PanelForm port2 = form().addGroup(2, 6);
    port2ExtensionGroup_ = named("port2ExtensionGroup", port2.widget());
    addPort(port2, {2, SParam::S22, &E::s22Delay, &E::s22DcLossDb, &E::s22LossDb, &E::s22LossFreq,
                    StandardIndex::OpenPort2, StandardIndex::ShortPort2});

    // Has to run before the first sync, since metresPerSecond() reads velocityFactorSpin_, which
    // is null until then.
    addBothPorts();
    form().add(button("resetExtensionButton", "Reset extension", [this] {
        // The velocity factor survives a reset, because syncing writes only the field and length
        // boxes.
        calibration_.setPortExtension({});
        syncPortExtensionWidgets();
    }));
    form().addLabel("Assumes an ideal open/short.", LabelStyle::Note);

    connect(&calibration, &CalibrationState::changed, this, &PortExtensionSection::showExtension);
    syncPortExtensionWidgets();
}

void PortExtensionSection::setTwoPort(bool twoPort)
{
    // Hidden boxes stay in fieldBoxes_ and lengthBoxes_, so they are up to date when the group is
    // shown again.
    port2ExtensionGroup_->setVisible(twoPort);
}

void PortExtensionSection::addPort(PanelForm portForm, const Port& port)
{
    const QString param = sParamName(port.param);
    const QString name = param.toLower();
    portForm.addLabel(QString("Port %1").arg(port.number), LabelStyle::GroupHead);

    FormGrid grid = addEvenGrid(portForm);
    QDoubleSpinBox* delaySpin = addField(grid, param + " delay (s)", name + "DelaySpin", kDelaySpec, port.delay);
    QDoubleSpinBox* lengthSpin =
        named(name + "ExtensionSpin", grid.add(param + " port extension (m)", makeSpin(kLengthSpec)));
    // Paired with the delay rather than a field of its own, so that showLengths can recompute it
    // from shown_.
    lengthBoxes_.append({port.delay, lengthSpin});
    addField(grid, param + " DC loss (dB)", name + "DcLossSpin", kDecibelSpec, port.dcLoss);
    addField(grid, param + " loss (dB)", name + "LossSpin", kDecibelSpec, port.loss);
    addField(grid, param + " loss freq (Hz)", name + "LossFreqSpin", kFrequencySpec, port.lossFreq);

    // This is the delay box's second connection: the one made in addField stores the value, this
    // one only refreshes the length beside it.
    connect(delaySpin, &QDoubleSpinBox::valueChanged, this,
            [this, lengthSpin](double seconds) { setQuietly(lengthSpin, seconds * metresPerSecond()); });
    // The stored delay is read back from the delay box, so it has that box's range and its 12
    // decimals. At a velocity factor of 0.66, 1 m becomes 0.000000010108 s. The edit() call here
    // stores it explicitly.
    connect(lengthSpin, &QDoubleSpinBox::valueChanged, this, [this, delaySpin, delay = port.delay](double metres) {
        setQuietly(delaySpin, metres / metresPerSecond());
        edit(delay, delaySpin->value());
    });

    // Returns a click handler that holds its own copy of the termination, since the Port passed in
    // is a temporary.
    const auto measure = [this](StandardIndex termination) {
        return [this, termination] { calibration_.measurePortExtension(termination); };
    };
    const QString where = QString(" at the far end of port %1's extension").arg(port.number);
    portForm.addRow({button(name + "OpenButton", "Open", measure(port.open), "Measure an open" + where),
                     button(name + "ShortButton", "Short", measure(port.shorted), "Measure a short" + where)});
}

void PortExtensionSection::addBothPorts()
{
    form().addLabel("Both ports", LabelStyle::GroupHead);
    FormGrid grid = addEvenGrid(form());
    velocityFactorSpin_ = named("velocityFactorSpin", grid.add("Velocity factor", makeSpin(kVelocitySpec)));
    // A new velocity factor changes the displayed lengths and leaves the delays alone: 10 ns reads
    // 0.989315 m at 0.66 and 1.049274 m at 0.7.
    connect(velocityFactorSpin_, &QDoubleSpinBox::valueChanged, this, &PortExtensionSection::showLengths);
    addField(grid, "S21 delay (s)", "s21DelaySpin", kDelaySpec, &PortExtension::s21Delay);
    addField(grid, "S21 offset (dB)", "s21OffsetSpin", kDecibelSpec, &PortExtension::s21OffsetDb);
}

QDoubleSpinBox* PortExtensionSection::addField(FormGrid grid, const QString& english, const QString& name,
                                               const SpinSpec& spec, Field field)
{
    QDoubleSpinBox* spin = named(name, grid.add(english, makeSpin(spec)));
    connect(spin, &QDoubleSpinBox::valueChanged, this, [this, field](double value) { edit(field, value); });
    fieldBoxes_.append({field, spin});
    return spin;
}

/// The other fields keep their values, which a measurement has set finer than the boxes show them.
void PortExtensionSection::edit(Field field, double value)
{
    // Updated before the state is told, so that showExtension finds both equal on the resulting
    // signal and leaves the box being typed in untouched.
    shown_.*field = value;
    calibration_.setPortExtension(shown_);
}

void PortExtensionSection::showExtension()
{
    if (shown_ != calibration_.portExtension())
        syncPortExtensionWidgets();
}

void PortExtensionSection::syncPortExtensionWidgets()
{
    shown_ = calibration_.portExtension();
    for (const auto& [field, spin] : std::as_const(fieldBoxes_))
        setQuietly(spin, shown_.*field);
    // Comes after shown_ is refreshed, as the lengths are computed from it.
    showLengths();
}

void PortExtensionSection::showLengths()
{
    // Uses the delay in shown_, not the rounded one in the delay box.
    for (const auto& [delay, spin] : std::as_const(lengthBoxes_))
        setQuietly(spin, shown_.*delay * metresPerSecond());
}

/// The length of cable per second of round-trip delay.
double PortExtensionSection::metresPerSecond() const
{
    // Halved because the signal covers the cable twice; a factor of 0.66 gives about 98.93 million
    // metres per second.
    return 0.5 * kSpeedOfLight * velocityFactorSpin_->value();
}
