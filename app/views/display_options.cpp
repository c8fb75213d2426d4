/*
 * Keeps the options shared by all charts and announces each real change with one common signal, so
 * that listeners read back what they need.
 */
#include "app/views/display_options.h"

#include "core/settings/settings.h"

#include <utility>

DisplayOptions::DisplayOptions(QObject* parent)
    : QObject(parent)
{
}

template <typename Value>
void DisplayOptions::set(Value& option, const Value& value)
{
    // An equal value stays silent, which also ends the loop between an option and the control that
    // shows it.
    if (std::exchange(option, value) != value)
        emit changed();
}

void DisplayOptions::applyLogX(bool on)
{
    set(logX_, on);
}

void DisplayOptions::setSmithReadout(SmithReadout mode)
{
    // Settings files may hold a number outside the enumeration; it falls back to the default.
    const bool known = mode >= SmithReadout::RplusLC && mode <= SmithReadout::ReIm;
    set(smithReadout_, known ? mode : SmithReadout::RplusLC);
}

void DisplayOptions::setSmithAdmittance(bool on)
{
    set(smithAdmittance_, on);
}

void DisplayOptions::setTimeDomain(const TimeDomainParams& params)
{
    set(timeDomain_, params);
}

void DisplayOptions::collectSettings(Settings& settings) const
{
    settings.logX = logX_;
    settings.smithReadout = smithReadout_;
    settings.smithAdmittance = smithAdmittance_;
}

void DisplayOptions::applySettings(const Settings& settings)
{
    applyLogX(settings.logX);
    setSmithReadout(settings.smithReadout);
    setSmithAdmittance(settings.smithAdmittance);
}
