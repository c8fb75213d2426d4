#pragma once

#include "app/ui/prompts.h"

#include <QList>
#include <QStringList>

#include <functional>

/// Answers the program's prompts from a script for as long as it lives, and records them. A prompt that the script
/// has no answer for is cancelled. Link `quarlyn_test_prompts`.
class ScriptedPrompts : public Prompts
{
public:
    enum class Kind { OpenFile, SaveFile, Folder, Color, Information, Warning, Question, About };

    struct Shown
    {
        Kind kind;
        QString title;
        QString text; ///< the message, the proposed file name, the start folder or the initial colour's name
        QString filter;
    };

    ScriptedPrompts();
    ~ScriptedPrompts() override;
    Q_DISABLE_COPY_MOVE(ScriptedPrompts)

    QStringList paths; ///< answers to the file and folder dialogs, used up from the front
    QList<QColor> colors;
    QList<bool> confirmations;
    std::function<void()> whileOpen; ///< runs during every prompt, as events would

    QList<Shown> shown;

    /// The warning boxes so far, each as "title: text".
    QStringList warnings() const;

    QString openFile(QWidget* parent, const QString& title, const QString& filter) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& proposedName,
                     const QString& filter) override;
    QString chooseFolder(QWidget* parent, const QString& title, const QString& startFolder) override;
    QColor chooseColor(QWidget* parent, const QColor& initial) override;
    void inform(QWidget* parent, const QString& title, const QString& text) override;
    void warn(QWidget* parent, const QString& title, const QString& text) override;
    bool confirm(QWidget* parent, const QString& title, const QString& text) override;
    void about(QWidget* parent, const QString& title, const QString& html) override;

private:
    void record(Kind kind, const QString& title, const QString& text, const QString& filter = {});

    Prompts* previous_;
};
