#pragma once

#include <QHash>
#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <QVariant>

#include <functional>

/// The one way to the user's settings store while the window is open. Reads never wait for the disk, and only what
/// has changed is written, on a thread of its own: the store holds calibrations of many megabytes. The changes of one
/// turn of the event loop reach the file together. A failed write logs one warning and is repeated with the next.
class SettingsStore : public QObject
{
    Q_OBJECT

public:
    explicit SettingsStore(QObject* parent = nullptr);

    /// Waits until everything is on disk.
    ~SettingsStore() override;

    bool contains(const QString& key) const;
    QVariant value(const QString& key, const QVariant& fallback = {}) const;
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);

    /// For a value that takes long to make: `produce` runs on the writing thread, and `value` never sees its result.
    void setValueLater(const QString& key, const std::function<QVariant()>& produce);

    /// Waits until everything is on disk.
    void flush();

    /// Writes the bytes that `key` holds now to a new file beside the store's own, named after it, `stem`, the time
    /// and ".json", and returns its path. An earlier file is never replaced, nor one that another program writes at
    /// the same moment. Empty when it could not be written; `error` says why.
    QString copyToNewFile(const QString& key, const QString& stem, QString* error = nullptr) const;

private:
    /// An invalid value stands for the removal of its key.
    using Changes = QHash<QString, std::function<QVariant()>>;

    void startWrite();
    void write(const Changes& changes);

    QString fileName_;
    QHash<QString, QVariant> values_;
    Changes pending_;
    QTimer writeTimer_;
    QHash<QString, QVariant> unwritten_; ///< left by a failed write; the writer's own
    QThreadPool writer_;
};
