#pragma once

#include <QColor>
#include <QString>

class QWidget;

/// The modal questions and messages of the program, behind an interface so that tests can answer them. Titles and
/// texts are shown as given (translate them first) and never as markup. The event loop runs during every call, so a
/// caller that can be deleted meanwhile guards itself with a `QPointer`.
class Prompts
{
public:
    virtual ~Prompts() = default;

    /// The chosen path; empty when cancelled.
    virtual QString openFile(QWidget* parent, const QString& title, const QString& filter) = 0;
    virtual QString saveFile(QWidget* parent, const QString& title, const QString& proposedName,
                             const QString& filter) = 0;
    virtual QString chooseFolder(QWidget* parent, const QString& title, const QString& startFolder) = 0;

    /// Invalid when cancelled.
    virtual QColor chooseColor(QWidget* parent, const QColor& initial) = 0;

    virtual void inform(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void warn(QWidget* parent, const QString& title, const QString& text) = 0;

    /// Offers Yes and No; true only for Yes.
    virtual bool confirm(QWidget* parent, const QString& title, const QString& text) = 0;

    /// The one box that does render markup, so `html` must be the program's own.
    virtual void about(QWidget* parent, const QString& title, const QString& html) = 0;
};

/// Qt's dialogs, unless others have been installed. UI thread only.
Prompts& prompts();

/// Installs `replacement`, which stays the caller's (null: Qt's dialogs again), and returns the one before.
Prompts* setPrompts(Prompts* replacement);
