/*
 * Takes over the program's prompts by installing itself through setPrompts, and puts the previous
 * handler back on destruction, so nested instances must end in reverse order. Each prompt passes
 * through record first, and those that return something then take it from the front of the
 * matching answer list.
 */
#include "tests/support/scripted_prompts.h"

namespace {

template <typename Answer>
Answer takeNext(QList<Answer>& script)
{
    // An empty list gives a default-built answer: an empty path, an invalid colour or false.
    return script.isEmpty() ? Answer() : script.takeFirst();
}

} // namespace

ScriptedPrompts::ScriptedPrompts()
    : previous_(setPrompts(this))
{
}

ScriptedPrompts::~ScriptedPrompts()
{
    setPrompts(previous_);
}

QStringList ScriptedPrompts::warnings() const
{
    QStringList lines;
    for (const Shown& prompt : shown) {
        if (prompt.kind == Kind::Warning)
            lines.append(prompt.title + ": " + prompt.text);
    }
    return lines;
}

QString ScriptedPrompts::openFile(QWidget*, const QString& title, const QString& filter)
{
    record(Kind::OpenFile, title, {}, filter);
    // All file and folder prompts draw on this one list, so answers must be queued in the order in
    // which the dialogs appear.
    return takeNext(paths);
}

QString ScriptedPrompts::saveFile(QWidget*, const QString& title, const QString& proposedName, const QString& filter)
{
    record(Kind::SaveFile, title, proposedName, filter);
    return takeNext(paths);
}

QString ScriptedPrompts::chooseFolder(QWidget*, const QString& title, const QString& startFolder)
{
    record(Kind::Folder, title, startFolder);
    return takeNext(paths);
}

QColor ScriptedPrompts::chooseColor(QWidget*, const QColor& initial)
{
    record(Kind::Color, {}, initial.name());
    return takeNext(colors);
}

void ScriptedPrompts::inform(QWidget*, const QString& title, const QString& text)
{
    record(Kind::Information, title, text);
}

void ScriptedPrompts::warn(QWidget*, const QString& title, const QString& text)
{
    record(Kind::Warning, title, text);
}

bool ScriptedPrompts::confirm(QWidget*, const QString& title, const QString& text)
{
    record(Kind::Question, title, text);
    return takeNext(confirmations);
}

void ScriptedPrompts::about(QWidget*, const QString& title, const QString& html)
{
    record(Kind::About, title, html);
}

void ScriptedPrompts::record(Kind kind, const QString& title, const QString& text, const QString& filter)
{
    // Appended before whileOpen runs, so that the callback finds this prompt last in `shown`. It
    // can still queue the answer, which is taken only afterwards.
    shown.append({kind, title, text, filter});
    if (whileOpen)
        whileOpen();
}
