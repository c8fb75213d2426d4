#pragma once

#include "core/analysis/readout.h"
#include "core/analysis/time_domain.h"
#include "core/settings/settings_owner.h"

#include <QObject>

/// What holds for all charts at once: the frequency axis, the Smith chart's read-out and grid, the time domain.
class DisplayOptions : public QObject, public SettingsOwner
{
    Q_OBJECT

public:
    explicit DisplayOptions(QObject* parent = nullptr);

    bool logX() const;
    void applyLogX(bool on);

    SmithReadout smithReadout() const;

    void setTimeDomain(const TimeDomainParams& params);

    void collectSettings(Settings& settings) const override;
    void applySettings(const Settings& settings) override;

signals:
    void changed();
};
