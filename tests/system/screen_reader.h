#pragma once

#include "tests/system/child_process.h"

#include <QDBusConnection>
#include <QRect>

/// A widget on the screen, as the program describes it to a screen reader.
struct Control
{
    QString name; ///< its text
    QString role; ///< "push button", "label" and so on
    QRect rect;   ///< in its window
    bool enabled = false;
    bool focused = false;

    bool operator==(const Control&) const = default;
};

/// Reads a program's windows through the accessibility interface (AT-SPI) that every Qt program has, on a message bus
/// of its own. So a test finds a control by its text, wherever the layout has put it.
class ScreenReader : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Bus")

public:
    ScreenReader();
    ~ScreenReader() override;
    Q_DISABLE_COPY_MOVE(ScreenReader)

    /// The variables that make a program talk to this reader.
    QProcessEnvironment environment() const;

    /// The window with this title, followed by what shows in it; nothing while there is no such window.
    QList<Control> controls(const QString& windowTitle) const;

public slots:
    /// The program asks this over the bus.
    QString GetAddress() const { return address_; } // NOLINT(readability-identifier-naming)

private:
    ChildProcess daemon_;
    QString address_;
    QDBusConnection bus_;
};
