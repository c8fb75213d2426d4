/*
 * Lists the imported references as rows of widgets, each tied to its reference by index. The list
 * is not patched: whenever References emits listChanged, all rows are cleared and made again from
 * its present content. Edits in a row go directly to References.
 */
#include "app/views/reference_section.h"

#include "app/ui/literal_text.h"
#include "app/ui/named.h"
#include "app/views/color_button.h"
#include "app/views/references.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr int kColorButtonWidthPx = 22;

QComboBox* makeShownCombo(ReferenceShown shown)
{
    QComboBox* combo = makeCombo({{"Both", ReferenceShown::Both},
                                  {"S11", ReferenceShown::S11},
                                  {"S21", ReferenceShown::S21},
                                  {"Off", ReferenceShown::Off}});
    selectComboValue(combo, shown);
    return combo;
}

} // namespace

ReferenceSection::ReferenceSection(References& references, QWidget* parent)
    : PanelSection(parent)
    , references_(references)
{
    form().addLabel("Reference files", LabelStyle::SubHeader);
    form().add(button("importReferenceButton", "Import .s1p/.s2p...", [this] { references_.importReference(); }));
    // The rows get a group of their own, so clearing its layout leaves the heading and the import
    // button in place.
    referenceListLayout_ = named("referenceListWidget", form().addGroup().widget())->layout();

    connect(&references, &References::listChanged, this, &ReferenceSection::rebuildReferenceList);
    rebuildReferenceList();
}

void ReferenceSection::rebuildReferenceList()
{
    clearLayout(referenceListLayout_);
    // Rows hold fixed indexes, so they must be rebuilt when the list shifts: once entry 0 is
    // removed, the former entry 1 has to be addressed as 0.
    for (int i = 0; i < references_.references().size(); ++i)
        referenceListLayout_->addWidget(makeReferenceRow(i));
}

QWidget* ReferenceSection::makeReferenceRow(int index)
{
    const Reference& reference = references_.references().at(index);
    QComboBox* shownCombo = makeShownCombo(reference.shown);
    auto* colorButton = new ColorButton(kColorButtonWidthPx);
    colorButton->setColor(reference.color);
    auto* nameEdit = new QLineEdit(reference.name);
    // Shows the start of a name too long for the field; the cursor would otherwise stand at its
    // end.
    nameEdit->setCursorPosition(0);
    setLiteralToolTip(nameEdit, reference.name);
    QPushButton* removeButton = button("removeReferenceButton", "Remove", [this, index] { references_.remove(index); });

    // Connected after the widgets have their values, so filling a row is not reported as an edit.
    connect(shownCombo, &QComboBox::currentIndexChanged, this,
            [this, index, shownCombo] { references_.setShown(index, comboValue<ReferenceShown>(shownCombo)); });
    connect(colorButton, &ColorButton::colorChosen, this,
            [this, index](const QColor& color) { references_.setColor(index, color); });
    connect(nameEdit, &QLineEdit::textChanged, this,
            [this, index](const QString& name) { references_.setName(index, name); });
    return makeRow({shownCombo, colorButton, {nameEdit, 1}, removeButton}, 4);
}
