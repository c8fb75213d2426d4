#include "app/ui/status_line.h"

#include "app/ui/translate.h"

StatusLine::StatusLine(QObject* parent)
    : QObject(parent)
{
    show("Not connected");
}

void StatusLine::show(const QString& english, const QStringList& args)
{
    showComposed([english, args] { return translateArgs(english, args); });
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
