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
///
/// A stored document that cannot be used, because it cannot be read or its standards give no terms, is logged and
/// kept as it is: an earlier or a later version may still use it. Before anything takes its place, it is copied to a
/// file of its own beside the settings, which the log names; while that copy cannot be written, nothing does.
class ActiveCalibrations
{
public:
    explicit ActiveCalibrations(SettingsStore& store);

    /// Empty when the profile has none. One that cannot be used is logged and counts as none.
    std::optional<StoredCalibration> load(Profile profile);

    /// Stores what the profile holds now; an empty `calibration` removes the stored one. One that could not be read
    /// back is logged and replaces nothing. A stored one that cannot be used gives way only to a `calibration`: to
    /// what the user has set since it was loaded.
    void store(Profile profile, const std::optional<StoredCalibration>& calibration);

    /// The user has applied, cleared, reset or replaced the profile's calibration: this goes in place of whatever the
    /// store holds, a document that cannot be used too.
    void replace(Profile profile, const std::optional<StoredCalibration>& calibration);

private:
    void write(Profile profile, const std::optional<StoredCalibration>& calibration);
    bool setAside(Profile profile);

    SettingsStore& store_;
    QMap<Profile, StoredCalibration> known_; ///< what the store holds, as far as it has been read or written
    QSet<Profile> unusable_;                 ///< the store holds a document of these that `load` refused
    QSet<Profile> copyFailed_;               ///< whose document could not be set aside, as logged once
};
