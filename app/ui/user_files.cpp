#include "app/ui/user_files.h"

#include "app/ui/prompts.h"
#include "app/ui/status_line.h"

#include <QFile>
#include <QSaveFile>

bool writeUserFile(QWidget* parent, const QString& path, const QByteArray& bytes, const QString& title)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    prompts().warn(parent, title, file.errorString());
    return false;
}

bool writeTextFile(QWidget* parent, const QString& path, const QString& text, const QString& title)
{
    return writeUserFile(parent, path, text.toUtf8(), title);
}

std::optional<QByteArray> readUserFile(QWidget* parent, const QString& path, const QString& title)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray bytes = file.readAll();
        if (file.error() == QFileDevice::NoError)
            return bytes;
    }
    prompts().warn(parent, title, file.errorString());
    return std::nullopt;
}

std::optional<QString> readTextFile(const QString& path, StatusLine& status)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString::fromUtf8(file.readAll());
    status.show("Cannot open {0}", {path});
    return std::nullopt;
}
