#pragma once

#include <QWidget>

class References;

/// Imports reference files and lists them, one row each.
class ReferenceSection : public QWidget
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
