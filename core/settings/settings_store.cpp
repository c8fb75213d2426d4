#include "core/settings/settings_store.h"

#include "core/base/error_text.h"
#include "core/base/log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

/// Numbers and flags come back from the file as text.
bool isSame(QVariant stored, const QVariant& value)
{
    return stored.isValid() && stored.convert(value.metaType()) && stored == value;
}

/// Opens a file that did not exist before, for writing. -1 with `errno` when that fails.
int createNew(const QString& path)
{
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

/// Writes all of `bytes`, through as many writes as it takes: a write that stops short, as at a full disk, says why
/// only in the write that follows. 0, or the `errno` of the write that failed.
int writeAll(int descriptor, const QByteArray& bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(descriptor, bytes.constData() + done, size_t(bytes.size() - done));
        if (written == 0)
            return EIO; // never for a file, and it would not end
        if (written < 0 && errno != EINTR)
            return errno;
        done += std::max<ssize_t>(written, 0);
    }
    return 0;
}

} // namespace

SettingsStore::SettingsStore(QObject* parent)
    : QObject(parent)
{
    const QSettings file;
    fileName_ = file.fileName();
    for (const QString& key : file.allKeys())
        values_.insert(key, file.value(key));

    writer_.setMaxThreadCount(1); // keeps the writes in order
    writeTimer_.setSingleShot(true);
    connect(&writeTimer_, &QTimer::timeout, this, &SettingsStore::startWrite);
}

SettingsStore::~SettingsStore()
{
    flush();
}

bool SettingsStore::contains(const QString& key) const
{
    return values_.contains(key);
}

QVariant SettingsStore::value(const QString& key, const QVariant& fallback) const
{
    return values_.value(key, fallback);
}

void SettingsStore::setValue(const QString& key, const QVariant& value)
{
    if (isSame(values_.value(key), value))
        return;
    values_.insert(key, value);
    pending_.insert(key, [value] { return value; });
    writeTimer_.start();
}

void SettingsStore::remove(const QString& key)
{
    if (!values_.remove(key))
        return;
    pending_.insert(key, [] { return QVariant(); });
    writeTimer_.start();
}

void SettingsStore::setValueLater(const QString& key, const std::function<QVariant()>& produce)
{
    values_.insert(key, {});
    pending_.insert(key, produce);
    writeTimer_.start();
}

void SettingsStore::flush()
{
    startWrite();
    writer_.waitForDone();
}

QString SettingsStore::copyToNewFile(const QString& key, const QString& stem, QString* error) const
{
    const QFileInfo settings(fileName_);
    const QDir folder = settings.absoluteDir();
    const QString name =
        settings.completeBaseName() + '-' + stem + QDateTime::currentDateTime().toString("-yyyyMMdd-HHmmss");
    if (!folder.mkpath(".")) {
        fail(error, "Could not create the folder " + QDir::toNativeSeparators(folder.path()));
        return {};
    }

    // Another program on the same settings may copy in the same second: a name is taken only by creating its file.
    QString path = folder.filePath(name + ".json");
    int descriptor = -1;
    for (int n = 2; (descriptor = createNew(path)) < 0 && errno == EEXIST; ++n)
        path = folder.filePath(QString("%1-%2.json").arg(name).arg(n));
    if (descriptor < 0) {
        const int failure = errno;
        fail(error, QDir::toNativeSeparators(path) + ": " + QString::fromLocal8Bit(std::strerror(failure)));
        return {};
    }

    int failure = writeAll(descriptor, value(key).toByteArray());
    // On disk before the settings give up the original, as a replacing save would be.
    ::fdatasync(descriptor);
    if (::close(descriptor) != 0 && failure == 0)
        failure = errno;
    if (failure != 0) {
        fail(error, QDir::toNativeSeparators(path) + ": " + QString::fromLocal8Bit(std::strerror(failure)));
        QFile::remove(path); // only a part of the copy, and this call's own
        return {};
    }
    return path;
}

void SettingsStore::startWrite()
{
    writeTimer_.stop();
    writer_.start([this, changes = std::exchange(pending_, {})] { write(changes); });
}

void SettingsStore::write(const Changes& changes)
{
    const bool failedBefore = !unwritten_.isEmpty();
    for (const auto& [key, produce] : changes.asKeyValueRange())
        unwritten_.insert(key, produce());
    if (unwritten_.isEmpty())
        return;

    QSettings file;
    for (const auto& [key, value] : unwritten_.asKeyValueRange()) {
        if (value.isValid())
            file.setValue(key, value);
        else
            file.remove(key);
    }
    file.sync();
    if (file.status() != QSettings::AccessError)
        unwritten_.clear();
    else if (!failedBefore)
        logMessage(LogLevel::Warning, "Could not write the settings to " + file.fileName());
}
