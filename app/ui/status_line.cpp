/*
 * Keeps the message as a function instead of finished text, so that text() can compose it anew
 * after a change of language. The other setters all end in showComposed(), which stores the
 * function before it emits changed().
 */
#include "app/ui/status_line.h"

#include "app/ui/translate.h"
#include "core/base/log.h"

StatusLine::StatusLine(QObject* parent)
    : QObject(parent)
{
    // Gives text() something to call from the start, as an empty function would throw.
    show("Not connected");
}

void StatusLine::show(const QString& english, const QStringList& args)
{
    showComposed([english, args] { return translateArgs(english, args); });
}

void StatusLine::warn(const QString& english, const QStringList& args)
{
    show(english, args);
    logMessage(LogLevel::Warning, text());
}

void StatusLine::showComposed(std::function<QString()> compose)
{
    compose_ = std::move(compose);
    emit changed();
}

void StatusLine::clear()
{
    showComposed([] { return QString(); });
}
