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

    bool logX() const { return logX_; }
    void applyLogX(bool on);

    SmithReadout smithReadout() const { return smithReadout_; }
    void setSmithReadout(SmithReadout mode);

    bool smithAdmittance() const { return smithAdmittance_; }
    void setSmithAdmittance(bool on);

    /// Not among the settings: it outlasts a change of profile, but not the program.
    const TimeDomainParams& timeDomain() const { return timeDomain_; }
    void setTimeDomain(const TimeDomainParams& params);

    void collectSettings(Settings& settings) const override;
    void applySettings(const Settings& settings) override;

signals:
    void changed();

private:
    template <typename Value>
    void set(Value& option, const Value& value);

    bool logX_ = false;
    SmithReadout smithReadout_ = SmithReadout::RplusLC;
    bool smithAdmittance_ = false;
    TimeDomainParams timeDomain_;
};
