#pragma once

#include "core/analysis/trace.h"
#include "core/settings/settings_owner.h"

#include <QObject>

class DeviceService;

/// The eight traces, and which of them the scale and memory controls edit.
class TraceList : public QObject, public SettingsOwner
{
    Q_OBJECT

public:
    explicit TraceList(const DeviceService& service, QObject* parent = nullptr);

    /// Always `kTraceCount` of them, each with a valid parameter and format.
    const QList<Trace>& traces() const;

    int activeTrace() const;
    void setActiveTrace(int index);

    /// Follows a change of device: one that measures in one direction has no S12 and S22.
    void followDevice();

    void collectSettings(Settings& settings) const override;
    void applySettings(const Settings& settings) override;

signals:
    /// A field of a trace is different.
    void changed();
    void activeTraceChanged();
};
