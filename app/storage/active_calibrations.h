#pragma once

#include "app/calibration/calibration_state.h"
#include "core/settings/profile.h"

#include <QMap>
#include <QSet>

#include <optional>

class SettingsStore;

/// Each profile's applied calibration in the settings store. A large one is many megabytes of JSON, so it is read once,
/// written only when it has changed, and turned into text on the store's own thread. A profile without a calibration
/// keeps its kit and port extension there too, on an empty grid.
class ActiveCalibrations
{
public:
    explicit ActiveCalibrations(SettingsStore& store);

    /// Empty when the profile has none. One that cannot be read is logged and counts as none.
    std::optional<StoredCalibration> load(Profile profile);

    /// Stores what the profile holds now; an empty `calibration` removes the stored one. One that could not be read
    /// back is logged and replaces nothing. A stored one that could not be read stays as it is until it is `replace`d.
    void store(Profile profile, const std::optional<StoredCalibration>& calibration);

    /// The user has applied, cleared, reset or replaced the profile's calibration: this goes in place of whatever the
    /// store holds, a document that could not be read too.
    void replace(Profile profile, const std::optional<StoredCalibration>& calibration);

private:
    SettingsStore& store_;
    QMap<Profile, StoredCalibration> known_; ///< what the store holds, as far as it has been read or written
    QSet<Profile> unreadable_;               ///< the store holds a document of these that `load` refused
};
