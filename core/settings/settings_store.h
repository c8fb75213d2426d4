#pragma once

#include <QObject>

/// The one way to the user's settings store while the window is open. Reads never wait for the disk, and only what
/// has changed is written, on a thread of its own: the store holds calibrations of many megabytes.
class SettingsStore : public QObject
{
    Q_OBJECT

public:
    explicit SettingsStore(QObject* parent = nullptr);

    /// Waits until everything is on disk.
    ~SettingsStore() override;

    QVariant value(const QString& key, const QVariant& fallback = {}) const;
    void setValue(const QString& key, const QVariant& value);
};
