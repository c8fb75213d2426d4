/*
 * Appends one time-stamped line per call to session.log in the application's data folder, and
 * returns silently when the folder or the file cannot be opened.
 */
#include "app/storage/session_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

constexpr qint64 kMaxLogBytes = 200'000;

} // namespace

void appendSessionLog(const QString& text)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    QFile file(folder + "/session.log");
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    file.write((QDateTime::currentDateTime().toString(Qt::ISODate) + ' ' + text + '\n').toUtf8());
    file.flush();
    // Past 200,000 bytes the whole file goes, the new line included; the next call starts another.
    if (file.size() > kMaxLogBytes)
        file.remove();
}
