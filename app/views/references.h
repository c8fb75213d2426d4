#pragma once

#include <QObject>

class StatusLine;

/// Up to four Touchstone files drawn over the charts for comparison.
class References : public QObject
{
    Q_OBJECT

public:
    References(StatusLine& status, QWidget* window);

    /// Asks for a file and adds it.
    void importReference();
    void clearAll();

signals:
    void changed();
};
