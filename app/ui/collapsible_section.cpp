/*
 * Stacks a checkable header button on a content widget and shows or hides the content with the
 * button's state. That state is the only record of being open: clicks and callers alike end in
 * setExpanded, which brings button, content and arrow into line.
 */
#include "app/ui/collapsible_section.h"

#include "app/ui/controls.h"
#include "app/ui/literal_text.h"
#include "app/ui/translate.h"

#include <QPushButton>
#include <QVBoxLayout>

CollapsibleSection::CollapsibleSection(const QString& title, bool expanded, QWidget* parent)
    : QWidget(parent)
    , title_(title)
    , header_(makeToggleButton({}))
    , content_(new QWidget)
    , contentLayout_(new QVBoxLayout(content_))
{
    header_->setObjectName("sectionHeader");
    header_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    content_->setObjectName("sectionContent");
    contentLayout_->setContentsMargins(6, 2, 6, 6);
    contentLayout_->setSpacing(4);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header_);
    layout->addWidget(content_);

    connect(header_, &QPushButton::toggled, this, &CollapsibleSection::setExpanded);
    onRetranslate(this, [this] { updateHeaderText(); });
    setExpanded(expanded);
}

void CollapsibleSection::setExpanded(bool on)
{
    // Blocking the signal keeps this from calling setExpanded again through the toggled
    // connection. After a click the button already has this state.
    setQuietly(header_, on);
    content_->setVisible(on);
    updateHeaderText();
}

void CollapsibleSection::updateHeaderText()
{
    setLiteralText(header_, (header_->isChecked() ? "▾ " : "▸ ") + translate(title_));
}
