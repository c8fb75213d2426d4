/*
 * Reads a chosen file whole or replaces one whole, and tells the user of a failure in a warning
 * box or, for `readTextFile`, in the status line.
 */
#include "app/ui/user_files.h"

#include "app/ui/prompts.h"
#include "app/ui/status_line.h"

#include <QFile>
#include <QSaveFile>

namespace {

std::optional<QByteArray> readWhole(QFile& file, QIODevice::OpenMode mode)
{
    const QByteArray bytes = file.open(mode) ? file.readAll() : QByteArray();
    // An error halfway through the reading counts as failure, so no partial content is returned.
    // An empty file is a success with no bytes.
    return file.isOpen() && file.error() == QFileDevice::NoError ? std::optional(bytes) : std::nullopt;
}

} // namespace

bool writeUserFile(QWidget* parent, const QString& path, const QByteArray& bytes, const QString& title)
{
    // The bytes go to a temporary file that takes the place of the old one in `commit`. If an
    // earlier step fails, the old file remains.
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
    std::optional<QByteArray> bytes = readWhole(file, QIODevice::ReadOnly);
    if (!bytes)
        prompts().warn(parent, title, file.errorString());
    return bytes;
}

std::optional<QString> readTextFile(const QString& path, StatusLine& status)
{
    // Text mode turns "\r\n" into "\n" while reading.
    QFile file(path);
    if (const std::optional<QByteArray> bytes = readWhole(file, QIODevice::ReadOnly | QIODevice::Text))
        return QString::fromUtf8(*bytes);
    status.show("Cannot open {0}", {path});
    return std::nullopt;
}
