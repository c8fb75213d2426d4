#pragma once

#include "app/ui/panel_section.h"

class References;

/// Imports reference files and lists them, one row each.
class ReferenceSection : public PanelSection
{
    Q_OBJECT

public:
    explicit ReferenceSection(References& references, QWidget* parent = nullptr);

private:
    void rebuildReferenceList();
    QWidget* makeReferenceRow(int index);

    References& references_;
    QLayout* referenceListLayout_ = nullptr;
};
