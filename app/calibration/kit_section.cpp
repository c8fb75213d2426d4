/*
 * Shows the calibration kit as a grid of boxes and carries changes both ways. An edit or an import
 * goes through applyKitEdits() into the calibration state; a change there comes back through
 * showKit(). shownKit_ holds the kit the boxes stand for, and comparing against it keeps an edit
 * from being written back into the box it came from. One table ties each box to its coefficient,
 * and its order is the order of kitSpins_.
 */
#include "app/calibration/kit_section.h"

#include "app/calibration/calibration_state.h"
#include "app/ui/named.h"
#include "app/ui/prompts.h"
#include "app/ui/saved_toast.h"
#include "app/ui/status_line.h"
#include "app/ui/translate.h"
#include "app/ui/user_files.h"
#include "core/files/calkit_file.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>

#include <array>

namespace {

constexpr double kLargestCoefficient = 1e9;
constexpr int kLabelWidthPx = 96;
constexpr int kSpinWidthPx = 76;
constexpr char kCustomName[] = "Custom";

// Two member pointers lead to one value: kit.*standard picks the open, short, load or thru, and
// .*field the number inside it. Reading and writing the boxes can then share one loop over the
// table.
struct Coefficient
{
    const char* name;
    const char* unit;
    CalStandard CalKit::*standard;
    double CalStandard::*field;
    // Coefficients may be negative unless a row says otherwise, as the load resistance does with
    // 0.1.
    double min = -kLargestCoefficient;
};

// A row's index is also its box's index in kitSpins_, its place in the grid and the number in its
// object name, so reordering rows moves all three. The size has to match the rows: with too few,
// the remaining entries would hold null pointers.
constexpr std::array<Coefficient, 19> kCoefficients{{
    {"Open C0", "fF", &CalKit::open, &CalStandard::c0},
    {"Open C1", "1e-27 F/Hz", &CalKit::open, &CalStandard::c1},
    {"Open C2", "1e-36 F/Hz²", &CalKit::open, &CalStandard::c2},
    {"Open C3", "1e-45 F/Hz³", &CalKit::open, &CalStandard::c3},
    {"Open delay", "ps", &CalKit::open, &CalStandard::delayPs},
    {"Open loss", "GΩ/s", &CalKit::open, &CalStandard::loss},
    {"Short L0", "pH", &CalKit::shortStd, &CalStandard::l0},
    {"Short L1", "1e-24 H/Hz", &CalKit::shortStd, &CalStandard::l1},
    {"Short L2", "1e-33 H/Hz²", &CalKit::shortStd, &CalStandard::l2},
    {"Short L3", "1e-42 H/Hz³", &CalKit::shortStd, &CalStandard::l3},
    {"Short delay", "ps", &CalKit::shortStd, &CalStandard::delayPs},
    {"Short loss", "GΩ/s", &CalKit::shortStd, &CalStandard::loss},
    {"Load R", "Ω", &CalKit::load, &CalStandard::r, 0.1},
    {"Load L", "pH", &CalKit::load, &CalStandard::lPh},
    {"Load C−", "pF", &CalKit::load, &CalStandard::cParallel},
    {"Load delay", "ps", &CalKit::load, &CalStandard::delayPs},
    {"Load loss", "GΩ/s", &CalKit::load, &CalStandard::loss},
    {"Thru delay", "ps", &CalKit::thru, &CalStandard::delayPs},
    {"Thru loss", "GΩ/s", &CalKit::thru, &CalStandard::loss},
}};

/// The name above its unit in small print, which never breaks.
QLabel* makeCoefficientLabel(const Coefficient& coefficient)
{
    QString unit = QString::fromUtf8(coefficient.unit);
    // Text can wrap at a space or after a slash. The first becomes a no-break space, and the
    // second gets a word joiner behind it.
    unit.replace(' ', QChar::Nbsp).replace('/', u"/\u2060"_qs);
    auto* label = new QLabel(
        QString("%1<br><span style='font-size:9px'>(%2)</span>").arg(QString::fromUtf8(coefficient.name), unit));
    label->setTextFormat(Qt::RichText);
    return label;
}

QString displayName(const CalKit& kit)
{
    return kit.name.isEmpty() ? kCustomName : kit.name;
}

} // namespace

KitSection::KitSection(CalibrationState& calibration, StatusLine& status)
    : calibration_(calibration)
    , status_(status)
{
    form().addLabel("Calibration coefficients", LabelStyle::SubHeader);
    form().addRow({button("idealKitButton", "Ideal", [this] { calibration_.setKit(idealKit()); }),
                   button("importKitButton", "Import", [this] { importKit(); }),
                   button("exportKitButton", "Export", [this] { exportKit(); })});
    addCoefficients();

    loadCFirstCheck_ = named("loadCFirstCheck", form().add(makeCheckBox("Load C first (C− before L)")));
    connect(loadCFirstCheck_, &QCheckBox::toggled, this, &KitSection::applyKitEdits);

    kitLabel_ = named("kitLabel", form().add(makeReportLabel()));

    connect(&calibration, &CalibrationState::changed, this, &KitSection::showKit);
    // Called directly because showKit() skips the boxes when the kit equals shownKit_. A kit equal
    // to the default one would otherwise leave them at their initial values.
    syncKitWidgets(calibration.kit());
    showKit();
}

void KitSection::addCoefficients()
{
    QGridLayout* grid = form().addGrid().layout();
    for (int i = 0; const Coefficient& coefficient : kCoefficients) {
        QDoubleSpinBox* spin = named(
            QString("kitSpin%1").arg(i),
            makeSpin({.min = coefficient.min, .max = kLargestCoefficient, .decimals = 4, .minWidth = kSpinWidthPx}));
        // Connected only after makeSpin() has set the box up, so that construction does not call
        // applyKitEdits(), which needs all the boxes to exist.
        connect(spin, &QDoubleSpinBox::valueChanged, this, &KitSection::applyKitEdits);
        kitSpins_.append(spin);

        // Two coefficients share a row, each taking a label and a box column: index 5 goes to row
        // 2 with its label in column 2 and its box in column 3.
        const int column = 2 * (i % 2);
        grid->addWidget(makeCoefficientLabel(coefficient), i / 2, column);
        grid->addWidget(spin, i / 2, column + 1);
        grid->setColumnMinimumWidth(column, kLabelWidthPx);
        grid->setColumnStretch(column + 1, 1);
        ++i;
    }
}

void KitSection::showKit()
{
    const CalKit& kit = calibration_.kit();
    if (kit != shownKit_)
        syncKitWidgets(kit);
    // The ideal kit has a text of its own that can be translated whole; other names are inserted
    // as they are.
    if (kit.name == idealKit().name)
        setTranslatedText(kitLabel_, "Coefficients: Ideal");
    else
        setTranslatedText(kitLabel_, "Coefficients: {0}", {displayName(kit)});
}

void KitSection::syncKitWidgets(const CalKit& kit)
{
    shownKit_ = kit;
    // The boxes must change without their signals reaching applyKitEdits(), which would read back
    // a kit that is only partly written.
    for (qsizetype i = 0; const Coefficient& coefficient : kCoefficients)
        setQuietly(kitSpins_[i++], kit.*coefficient.standard.*coefficient.field);
    setQuietly(loadCFirstCheck_, kit.load.cFirst);
}

CalKit KitSection::kitFromWidgets() const
{
    // Starting from the shown kit carries over what has no widget, such as the name.
    CalKit kit = shownKit_;
    kit.name = displayName(kit);
    for (qsizetype i = 0; const Coefficient& coefficient : kCoefficients)
        kit.*coefficient.standard.*coefficient.field = kitSpins_[i++]->value();
    kit.load.cFirst = loadCFirstCheck_->isChecked();
    return kit;
}

void KitSection::applyKitEdits()
{
    // Updated before setKit(), so that when the change is reported back showKit() finds an equal
    // kit and leaves the box being typed in alone.
    shownKit_ = kitFromWidgets();
    // Edited values no longer match a built-in kit, so its name gives way to the custom one. Any
    // other name, such as that of an imported kit, survives edits.
    if (shownKit_.name == idealKit().name || shownKit_.name == genericSmaKit().name)
        shownKit_.name = kCustomName;
    calibration_.setKit(shownKit_);
}

void KitSection::importKit()
{
    // A device of another family may connect during the dialogs: the file was chosen for the profile before it.
    const Profile chosenFor = calibration_.profile();
    const QString path =
        prompts().openFile(this, translate("Import coefficients"), "SabrelVNA calkit (*.calkit *.json)");
    if (path.isEmpty())
        return;
    const std::optional<QString> text = readTextFile(path, status_);
    // A file that could not be read skips chooseKit(), and an unusable or unread one ends the
    // import with the present kit unchanged.
    if (std::optional<CalKit> kit = text ? chooseKit(*text) : std::nullopt) {
        // Checked after chooseKit(), which can open dialogs of its own, and before anything is
        // written to the widgets.
        if (calibration_.profile() != chosenFor) {
            status_.warn(kProfileChangedMeanwhile);
            return;
        }
        // Has to happen before applyKitEdits(), where an empty name would turn into the custom
        // one.
        if (kit->name.isEmpty())
            kit->name = "Imported kit";
        // The order matters: applyKitEdits() takes the kit from the widgets, so they must hold the
        // imported values first. The state therefore receives them as the boxes hold them, to four
        // decimals.
        syncKitWidgets(*kit);
        applyKitEdits();
    }
}

std::optional<CalKit> KitSection::chooseKit(const QString& fileText)
{
    CalKit kit;
    CalKit maleKit;
    CalKit femaleKit;
    bool hasVariants = false;
    QString error;
    if (!readCalkit(fileText, &kit, &maleKit, &femaleKit, &hasVariants, &error)) {
        prompts().warn(this, translate("Import coefficients"), error);
        return std::nullopt;
    }
    // Without variants the file describes a single kit and no question is asked; otherwise the
    // answer selects one of the two.
    if (!hasVariants)
        return kit;
    const bool female = prompts().confirm(
        this, "Import coefficients", "This kit has separate male and female standards.\nUse the female standards?");
    return female ? femaleKit : maleKit;
}

void KitSection::exportKit()
{
    // The text is made from the boxes before the file dialog opens, so a kit change during the
    // dialog does not alter what is saved.
    const QString text = calkitToJson(kitFromWidgets());
    const QString title = translate("Export coefficients");
    const QString path = prompts().saveFile(this, title, "Quarlyn-coeffs.calkit", "SabrelVNA calkit (*.calkit)");
    // An empty path means the dialog was cancelled, and the toast appears only after the file has
    // been written.
    if (!path.isEmpty() && writeTextFile(this, path, text, title))
        showSavedToast(this, path);
}
