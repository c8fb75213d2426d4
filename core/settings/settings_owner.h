#pragma once

struct Settings;

/// A feature that keeps some fields of the settings record. While the program runs the features are the settings: a
/// record exists only on its way to or from the store or a file.
class SettingsOwner
{
public:
    /// Fills the fields that this feature keeps and leaves the others alone.
    virtual void collectSettings(Settings& settings) const = 0;

    /// Takes over those fields. Whatever they hold, the feature ends in a valid state.
    virtual void applySettings(const Settings& settings) = 0;

protected:
    ~SettingsOwner() = default;
};
