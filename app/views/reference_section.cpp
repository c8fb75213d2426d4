#include "app/views/reference_section.h"

#include "app/ui/literal_text.h"
#include "app/ui/named.h"
#include "app/ui/panel_form.h"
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
    : QWidget(parent)
    , references_(references)
{
    PanelForm form = PanelForm::section(this);
    form.addLabel("Reference files", LabelStyle::SubHeader);
    QPushButton* importButton = form.add(named("importReferenceButton", makeButton("Import .s1p/.s2p...")));
    referenceListLayout_ = named("referenceListWidget", form.addGroup().widget())->layout();

    connect(importButton, &QPushButton::clicked, &references, &References::importReference);
    connect(&references, &References::listChanged, this, &ReferenceSection::rebuildReferenceList);
    rebuildReferenceList();
}

void ReferenceSection::rebuildReferenceList()
{
    clearLayout(referenceListLayout_);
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
    nameEdit->setCursorPosition(0);
    setLiteralToolTip(nameEdit, reference.name);
    QPushButton* removeButton = named("removeReferenceButton", makeButton("Remove"));

    connect(shownCombo, &QComboBox::currentIndexChanged, this,
            [this, index, shownCombo] { references_.setShown(index, comboValue<ReferenceShown>(shownCombo)); });
    connect(colorButton, &ColorButton::colorChosen, this,
            [this, index](const QColor& color) { references_.setColor(index, color); });
    connect(nameEdit, &QLineEdit::textChanged, this,
            [this, index](const QString& name) { references_.setName(index, name); });
    connect(removeButton, &QPushButton::clicked, this, [this, index] { references_.remove(index); });
    return makeRow({shownCombo, colorButton, {nameEdit, 1}, removeButton}, 4);
}
