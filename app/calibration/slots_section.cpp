/*
 * Lists the named calibrations of one profile and saves, recalls, deletes, exports and imports
 * them. listedProfile_ is the profile whose rows are on show, and the store operations use it as
 * their key, so a click acts on the list that the user sees. A named slot and an imported file
 * both arrive as a JSON document and take the same path through recall(). The store is optional
 * and stays empty until loadCalSlotStore() runs; every use of it tests for that first.
 */
#include "app/calibration/slots_section.h"

#include "app/calibration/calibration_state.h"
#include "app/ui/literal_text.h"
#include "app/ui/prompts.h"
#include "app/ui/saved_toast.h"
#include "app/ui/status_line.h"
#include "app/ui/translate.h"
#include "app/ui/user_files.h"
#include "core/base/log.h"
#include "core/files/json_text.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr char kSaveTitle[] = "Save calibration slot";
constexpr char kLoadTitle[] = "Load calibration slot";
// The message that stands when a save or export is refused before a callee could supply a more
// precise one.
constexpr char kNotApplied[] = "Apply the calibration before saving it.";
constexpr char kFileFilter[] = "JSON (*.json)";
constexpr int kDeleteButtonWidthPx = 26;

} // namespace

SlotsSection::SlotsSection(CalibrationState& calibration, StatusLine& status)
    : calibration_(calibration)
    , status_(status)
    , listedProfile_(calibration.profile())
    , calSlotNameEdit_(new QLineEdit)
{
    form().addLabel("Save / recall", LabelStyle::SubHeader);

    calSlotNameEdit_->setObjectName("calSlotNameEdit");
    setTranslatedPlaceholder(calSlotNameEdit_, "Name");
    connect(calSlotNameEdit_, &QLineEdit::returnPressed, this, &SlotsSection::saveCalSlot);
    form().addRow({{calSlotNameEdit_, 1}, button("saveSlotButton", "Save", [this] { saveCalSlot(); })});

    const PanelForm list = form().addGroup();
    list.widget()->setObjectName("calSlotListWidget");
    // Only the layout is kept, since rebuilding the list empties and refills it in place.
    calSlotListLayout_ = list.layout();

    form().addRow({{button("exportSlotButton", "Export file", [this] { exportCalSlot(); }), 1},
                   {button("importSlotButton", "Import file", [this] { importCalSlot(); }), 1}});

    // The signal also comes for changes that do not affect the list, so the rows are rebuilt only
    // when the profile is another one.
    connect(&calibration, &CalibrationState::changed, this, [this] {
        if (listedProfile_ != calibration_.profile())
            rebuildCalSlotList();
    });
}

void SlotsSection::loadCalSlotStore()
{
    calSlotStore_.emplace();
    rebuildCalSlotList();
}

void SlotsSection::rebuildCalSlotList()
{
    // Set before the names are fetched, because they are looked up under it.
    listedProfile_ = calibration_.profile();
    clearLayout(calSlotListLayout_);
    // Without a store the loop runs over an empty list, which leaves the section without rows.
    for (const QString& name : calSlotStore_ ? calSlotStore_->names(listedProfile_) : QStringList())
        calSlotListLayout_->addWidget(makeSlotRow(name));
}

QWidget* SlotsSection::makeSlotRow(const QString& name)
{
    QLabel* label = makeReportLabel();
    setLiteralText(label, name);
    setLiteralToolTip(label, name);
    // The handlers copy the name, because the reference points into a list that is gone once the
    // rebuild ends.
    QPushButton* recallButton = button("recallSlotButton", "Recall", [this, name] { loadCalSlot(name); });
    QPushButton* deleteButton = button(
        "deleteSlotButton", "×", [this, name] { deleteCalSlot(name); }, "Delete this calibration slot");
    deleteButton->setFixedWidth(kDeleteButtonWidthPx);
    deleteButton->setStyleSheet("QPushButton { padding-left:0; padding-right:0; }");
    return makeRow({{label, 1}, recallButton, deleteButton}, 3);
}

void SlotsSection::saveCalSlot()
{
    const QString name = calSlotNameEdit_->text().trimmed();
    // Pressing Enter in an empty box also lands here, so a blank name is ignored without a
    // warning.
    if (name.isEmpty() || !calSlotStore_)
        return;

    const CalibrationSummary summary = calibration_.summary();
    const std::optional<StoredCalibration> stored = calibration_.storedCalibration();
    // Stays in place if one of the first three tests below refuses the save. The store is asked
    // last and gets the address to put its own reason there.
    QString error = kNotApplied;
    if (!stored || !summary.available || summary.staging ||
        !calSlotStore_->save(listedProfile_, name, stored->slot, stored->correction, stored->twelveTerm, &error)) {
        prompts().warn(this, translate(kSaveTitle), error);
        return;
    }
    // Reached only after a successful save; a refused one leaves the name in the box for another
    // try.
    calSlotNameEdit_->clear();
    rebuildCalSlotList();
}

void SlotsSection::loadCalSlot(const QString& name)
{
    // A missing store or document ends the recall silently, while a document that cannot be
    // recalled is reported by recall().
    const std::optional<QJsonObject> document =
        calSlotStore_ ? calSlotStore_->document(listedProfile_, name) : std::nullopt;
    if (document && recall(*document)) {
        logMessage(LogLevel::Info, QString("Loaded named calibration slot '%1' for profile %2")
                                       .arg(name, QString::number(profileIndex(listedProfile_))));
    }
}

void SlotsSection::deleteCalSlot(const QString& name)
{
    QString error;
    // Warns only if there is a store and it refuses. The rebuild comes last because it clears the
    // row whose button handler owns the string that name refers to.
    if (calSlotStore_ && !calSlotStore_->remove(listedProfile_, name, &error))
        prompts().warn(this, translate("Delete calibration slot"), error);
    else
        rebuildCalSlotList();
}

void SlotsSection::exportCalSlot()
{
    // Taken before the dialog, during which another device may connect and bring its own calibration.
    const std::optional<StoredCalibration> stored = calibration_.storedCalibration();
    const QString title = translate("Export calibration slot");
    QString error = kNotApplied;
    // Standards still being staged do not block an export, whereas they do block a save.
    if (!stored || !calibration_.summary().available ||
        !checkCalibrationStorable(stored->slot, stored->correction, stored->twelveTerm, &error)) {
        prompts().warn(this, title, error);
        return;
    }

    const QString path = prompts().saveFile(this, translate(kSaveTitle), "cal-slot.json", kFileFilter);
    if (path.isEmpty())
        return;
    // Built from the copy taken before the dialog, not from the state as it is now.
    const QJsonObject document = calibrationToJson(stored->slot, stored->correction, stored->twelveTerm);
    if (writeUserFile(this, path, jsonText(document, QJsonDocument::Indented), title))
        showSavedToast(this, path);
}

void SlotsSection::importCalSlot()
{
    // A device of another family may connect during the dialog: the file was chosen for the profile before it.
    const Profile chosenFor = calibration_.profile();
    const QString path = prompts().openFile(this, translate(kLoadTitle), kFileFilter);
    if (path.isEmpty())
        return;
    // Compared after the dialog closes and before the file is read, so a file picked for one
    // profile is not recalled into another.
    if (calibration_.profile() != chosenFor) {
        status_.warn(kProfileChangedMeanwhile);
        return;
    }
    // Bytes that are not a JSON object turn into an empty object here, which recall() then handles
    // like any other document.
    if (const std::optional<QByteArray> bytes = readUserFile(this, path, translate(kLoadTitle)))
        recall(QJsonDocument::fromJson(*bytes).object());
}

bool SlotsSection::recall(const QJsonObject& document)
{
    StoredCalibration stored;
    QString error;
    // The document is parsed into a local first, and the && keeps one that fails to parse from
    // reaching the calibration in force. Either step can fill in the error shown below.
    const bool recalled = calibrationFromJson(document, &stored.slot, &stored.correction, &error, &stored.twelveTerm) &&
                          calibration_.recallCalibration(stored, &error);
    if (!recalled)
        prompts().warn(this, translate(kLoadTitle), error);
    return recalled;
}
