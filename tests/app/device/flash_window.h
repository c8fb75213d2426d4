#pragma once

#include "app/ui/translate.h"
#include "tests/support/firmware_files.h"
#include "tests/support/scripted_prompts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

/// Shows one of the two firmware windows, and works and reads it as a user would.
template <typename Dialog>
class FlashWindow
{
public:
    template <typename... Arguments>
    explicit FlashWindow(Arguments&&... arguments)
        : dialog(std::forward<Arguments>(arguments)...)
    {
        QObject::connect(child<QProgressBar>(), &QProgressBar::valueChanged, [this](int value) { percents << value; });
        dialog.show();
    }

    template <typename Widget>
    Widget* child(const QString& name = {}) const
    {
        return dialog.template findChild<Widget*>(name);
    }

    QPushButton* button(const QString& english) const
    {
        for (QPushButton* button : dialog.template findChildren<QPushButton*>()) {
            if (englishText(button) == english)
                return button;
        }
        qFatal("No button %s", qPrintable(english));
    }

    bool offers(const QString& english) const { return button(english)->isEnabled(); }
    void press(const QString& english) const { button(english)->click(); }

    /// Presses a button that asks for a file and answers with `path`.
    void choose(const QString& english, const QString& path)
    {
        prompts.paths = {path};
        press(english);
    }

    QString path() const { return child<QLineEdit>()->text(); }
    int percent() const { return child<QProgressBar>()->value(); }
    QString status() const { return child<QLabel>("dimLabel")->text(); }
    QStringList log() const { return child<QPlainTextEdit>()->toPlainText().split('\n', Qt::SkipEmptyParts); }

    FirmwareFolder folder;
    ScriptedPrompts prompts;
    QList<int> percents; ///< every value that the bar has taken
    Dialog dialog;
};
