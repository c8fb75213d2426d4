#pragma once

#include "tests/system/screen_reader.h"

#include <functional>
#include <optional>

/// An X server with a window manager, and a user in front of it who reads the screen and works a real pointer and
/// keyboard. Windows are named by their titles. Each action waits for its control, and throws if that never shows.
class Desktop
{
public:
    Desktop();

    /// The variables that put a program on this desktop.
    QProcessEnvironment environment() const;

    /// Waits for a control whose text begins with this.
    void see(const QString& window, const QString& text) const;
    /// Waits until keys would go to the control with this text.
    void seeFocusOn(const QString& window, const QString& text) const;
    /// Clicks the button or check box with this text, scrolling down to it if need be.
    void click(const QString& window, const QString& text) const;
    /// Replaces the text of the field in the row of the control that reads `label`, and presses Enter.
    void fill(const QString& window, const QString& label, const QString& text) const;
    /// Moves the window's top left corner to this point of the screen.
    void move(const QString& window, const QPoint& topLeft) const;
    /// Keys by their X names, such as "Escape" or "ctrl+l".
    void press(const QStringList& keys) const;

private:
    using Finder = std::function<std::optional<Control>(const QList<Control>&)>;

    Control await(const QString& window, const QString& what, const Finder& find) const;
    void clickOn(const QString& window, const QString& what, const Finder& find) const;
    QString windowId(const QString& window) const;
    QProcessEnvironment displayEnvironment() const;
    QString xdotool(const QStringList& arguments) const;

    ScreenReader reader_;
    ChildProcess server_;
    QString display_;
    ChildProcess windowManager_;
};
