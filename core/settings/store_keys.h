#pragma once

// Every key of the settings store. Stores written by earlier versions hold them too: never rename one.

#include "core/settings/profile.h"

namespace storeKey {

// Shared by all profiles
inline constexpr char kTheme[] = "ui/theme";                ///< "auto", "light" or "dark"
inline constexpr char kLanguage[] = "ui/lang";              ///< "auto" or a language code
inline constexpr char kFilePrefix[] = "files/prefix";       ///< string
inline constexpr char kAutoSaveDir[] = "files/autoSaveDir"; ///< string

// The profiles
inline constexpr char kActiveProfile[] = "profile/active"; ///< int: the one last applied or saved
inline constexpr char kProfileStore[] = "profiles/store";  ///< bytes: the document of all profiles

inline QString profileGroup(Profile profile)
{
    return "profiles/" + profileName(profile).toLower();
}

/// Bytes: the profile's settings document, which holds over its copy in `kProfileStore`.
inline QString profileSettings(Profile profile)
{
    return profileGroup(profile) + "/settings";
}

/// The language last chosen in this profile; written but never read.
inline QString profileLanguage(Profile profile)
{
    return profileGroup(profile) + "/lang";
}

/// Bytes: the document of the profile's applied calibration; absent while it has none.
inline QString activeCalibration(Profile profile)
{
    return QString("profiles/activeCalibration/%1").arg(profileIndex(profile));
}

// The session
inline constexpr char kMaximizedSlot[] = "session/maximizedSlot"; ///< int: the chart that fills the grid, or −1
inline constexpr char kDisplayLayout[] = "session/displayLayout"; ///< int; written but never read
inline constexpr char kChartSplit[] = "session/chartSplit";       ///< three heights joined by ","
inline constexpr char kLogVisible[] = "session/log/visible";      ///< bool
inline constexpr char kWindowRect[] = "window/rect";              ///< "x,y,width,height" when not maximised
inline constexpr char kWindowMaximized[] = "window/maximized";    ///< bool
inline constexpr char kWindowGeometry[] = "window/geometry";      ///< bytes; read only without a usable rect

/// The keys of one read-out panel's floating state.
struct FloatingPanel
{
    QString on;
    QString x;
    QString y;
    QString width;
    QString transparency;
};

/// `name` is "markers", "analysis" or "log".
inline FloatingPanel floatingPanel(const QString& name)
{
    const QString group = "session/float/" + name;
    return {group + "/on", group + "/x", group + "/y", group + "/w", group + "/transparency"};
}

// From before there were profiles
inline constexpr char kLegacySettings[] = "session/settings"; ///< bytes: a settings document
inline constexpr char kLegacyLayout2[] = "session/layout2";   ///< int: the arrangement of two charts
inline constexpr char kLegacyLayout3[] = "session/layout3";   ///< int: the arrangement of three charts

} // namespace storeKey
