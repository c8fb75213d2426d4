#pragma once

#include "core/base/sweep_point.h"

#include <QColor>
#include <QObject>

class StatusLine;

enum class ReferenceShown { Both = 0, S11 = 1, S21 = 2, Off = 3 };

struct Reference
{
    Sweep points;
    QColor color;
    QString name;
    ReferenceShown shown = ReferenceShown::Both;
};

/// Up to four Touchstone files drawn over the charts for comparison. An index outside the list is ignored.
class References : public QObject
{
    Q_OBJECT

public:
    References(StatusLine& status, QWidget* window);

    /// Oldest first.
    const QList<Reference>& references() const { return references_; }

    /// Asks for a file and adds it. A fifth one displaces the oldest.
    void importReference();
    void remove(int index);
    void clearAll();

    void setShown(int index, ReferenceShown shown);
    void setColor(int index, const QColor& color);
    /// The charts do not show names, so this announces nothing.
    void setName(int index, const QString& name);

signals:
    /// What the charts are to draw is different.
    void changed();
    /// A reference has come or gone. `changed` follows.
    void listChanged();

private:
    bool contains(int index) const { return index >= 0 && index < references_.size(); }
    void append(const QString& fileName, const Sweep& points);
    void announceList();

    StatusLine& status_;
    QWidget* window_;
    QList<Reference> references_;
};
