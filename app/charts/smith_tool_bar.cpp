/*
 * Offers the read-out formats, each with its id as item data, and the admittance switch, and turns
 * changes to them into the tool bar's own signals.
 */
#include "app/charts/smith_tool_bar.h"

#include "app/ui/translate.h"

#include <QComboBox>
#include <QToolButton>

SmithToolBar::SmithToolBar(QWidget* parent)
    : ChartToolRow(parent)
    , readoutCombo_(addSelector("Smith marker readout"))
    , admittanceButton_(addButton("Y", "Show admittance grid"))
{
    for (const SmithReadoutInfo& format : smithReadoutFormats())
        addTranslatedItem(readoutCombo_, format.name, int(format.id));
    connect(readoutCombo_, &QComboBox::currentIndexChanged, this,
            [this] { emit readoutChosen(SmithReadout(readoutCombo_->currentData().toInt())); });

    admittanceButton_->setCheckable(true);
    connect(admittanceButton_, &QToolButton::toggled, this, &SmithToolBar::admittanceToggled);
}

void SmithToolBar::showState(SmithReadout readout, bool admittance)
{
    // Silences the tool bar, not its children: their handlers still run, but the signals they
    // would raise here are dropped.
    const QSignalBlocker quiet(this);
    // An unlisted format selects the first entry.
    readoutCombo_->setCurrentIndex(std::max(readoutCombo_->findData(int(readout)), 0));
    admittanceButton_->setChecked(admittance);
}
