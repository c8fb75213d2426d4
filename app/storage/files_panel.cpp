/*
 * Builds the panel's rows once, in the constructor, and connects each control straight to the
 * exporter, the profiles, the references or the appearance's language combo, so the panel keeps no
 * settings of its own. State comes back by one path: when the exporter reports a change,
 * showOptions reads the format, prefix, switch and folder again and fills the controls. It uses
 * widgets that addFileOptions and addAutoSave create, so both must run before its first call.
 */
#include "app/storage/files_panel.h"

#include "app/storage/exporter.h"
#include "app/storage/profiles.h"
#include "app/ui/appearance.h"
#include "app/ui/elided_label.h"
#include "app/ui/literal_text.h"
#include "app/ui/named.h"
#include "app/ui/translate.h"
#include "app/views/references.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

FilesPanel::FilesPanel(Exporter& exporter, Profiles& profiles, References& references, Appearance& appearance,
                       QWidget* window)
    : PanelWindow("Files", window)
    , exporter_(exporter)
{
    addFileOptions(appearance);
    addAutoSave();
    addCommands(profiles, references);
    form().addLabel("Exports use the calibrated data when a calibration is applied. An instrument that measures one "
                    "direction writes .s2p with S12 = S21 and S22 = 0.",
                    LabelStyle::DimNote);
    form().addLabel("To show a Touchstone file as a trace, disconnect the device first, then connect the Simulator and "
                    "import the file in the Device panel - the sweep range then follows the file.",
                    LabelStyle::Hint);
    form().addStretch();

    connect(&exporter, &Exporter::changed, this, &FilesPanel::showOptions);
    // The signal tells only of later changes, so the first fill is made by hand.
    showOptions();
}

void FilesPanel::addFileOptions(Appearance& appearance)
{
    FormGrid grid = form().addGrid(6, 4);
    touchstoneFormatCombo_ = grid.add("Touchstone format", makeCombo({{"Real/Imag", TouchstoneFormat::RI},
                                                                      {"Mag/Angle", TouchstoneFormat::MA},
                                                                      {"dB/Angle", TouchstoneFormat::DB}}));
    touchstoneFormatCombo_->setObjectName("touchstoneFormatCombo");
    // The slot ignores the index and reads the enum value paired with the chosen entry, so the
    // entries can be reordered freely.
    connect(touchstoneFormatCombo_, &QComboBox::currentIndexChanged, this,
            [this] { exporter_.setFormat(comboValue<TouchstoneFormat>(touchstoneFormatCombo_)); });

    grid.add("Language", named("languageCombo", appearance.makeLanguageCombo()));

    filePrefixEdit_ = grid.add("File name prefix", named("filePrefixEdit", new QLineEdit));
    // Also fires when showOptions sets the text. That is harmless: setPrefix stores the same text
    // again and emits nothing, so no loop arises.
    connect(filePrefixEdit_, &QLineEdit::textChanged, &exporter_, &Exporter::setPrefix);
}

void FilesPanel::addAutoSave()
{
    autoSaveCheck_ = form().add(named("autoSaveCheck", makeCheckBox("Save every sweep as Touchstone")));
    // The exporter may refuse to switch on when no folder is chosen; its changed signal then lets
    // showOptions clear the tick again.
    connect(autoSaveCheck_, &QCheckBox::toggled, &exporter_, &Exporter::toggleAutoSave);

    QPushButton* folderButton = makeButton("Folder...");
    connect(folderButton, &QPushButton::clicked, &exporter_, &Exporter::chooseAutoSaveFolder);
    autoSaveFolderLabel_ = named("dimLabel", new ElidedLabel);
    form().addRow({folderButton, {autoSaveFolderLabel_, 1}});
}

void FilesPanel::addCommands(Profiles& profiles, References& references)
{
    // The feature itself is the receiver, so one helper serves commands of different classes, and
    // Qt ends the connection when the feature is destroyed.
    const auto add = [this](const QString& english, auto& feature, auto command) {
        connect(form().add(makeButton(english)), &QPushButton::clicked, &feature, command);
    };
    add("Save S1P", exporter_, &Exporter::saveS1P);
    add("Save S2P", exporter_, &Exporter::saveS2P);
    add("Save CSV", exporter_, &Exporter::saveCsv);
    add("Import .s1p/.s2p as reference...", references, &References::importReference);
    add("Export settings...", profiles, &Profiles::exportSettings);
    add("Import settings...", profiles, &Profiles::importSettings);
    add("Reset all settings", profiles, &Profiles::resetCurrentProfile);
}

void FilesPanel::showOptions()
{
    setQuietly(touchstoneFormatCombo_, exporter_.format());
    filePrefixEdit_->setText(exporter_.prefix());
    // Set quietly, because a toggled signal from here would call toggleAutoSave, which may ask for
    // a folder.
    setQuietly(autoSaveCheck_, exporter_.autoSaveOn());

    const QString& folder = exporter_.autoSaveDir();
    if (folder.isEmpty()) {
        setTranslatedText(autoSaveFolderLabel_, "not set");
        setTranslatedToolTip(autoSaveFolderLabel_, "Auto-save folder");
    } else {
        // For "/data/lab/sweeps" the label shows "sweeps" and the tooltip the whole path. Folder
        // names are shown literally, while "not set" is translated.
        setLiteralText(autoSaveFolderLabel_, QDir(folder).dirName());
        setLiteralToolTip(autoSaveFolderLabel_, folder);
    }
}
