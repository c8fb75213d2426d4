#pragma once

#include "core/analysis/limit_line.h"
#include "core/analysis/marker.h"
#include "core/analysis/readout.h"
#include "core/analysis/trace.h"
#include "core/device/device_records.h"
#include "core/files/touchstone.h"
#include "core/settings/profile.h"

#include <QStringList>

#include <array>

inline constexpr int kChartLayoutCount = 8;
inline constexpr int kAnalysisChoiceCount = 9;

/// The power code that leaves the choice to a KestelVNA.
inline constexpr int kKestelPowerSettingAuto = 255;

/// What is remembered of a trace. Its memory is not.
struct TraceSettings
{
    SParam ch = SParam::S11;
    TraceFormat fmt = TraceFormat::LogMag;
    int chart = -1; ///< chart slot 0..3; −1 is off
    QString color;  ///< any colour name; otherwise the trace takes its palette colour
    TraceScale scale;

    bool operator==(const TraceSettings&) const = default;
};

using SavedTraces = std::array<TraceSettings, kTraceCount>;

/// Everything that one device profile remembers. A new profile starts from `defaultSettings`, not from these values.
struct Settings
{
    double startMHz = 0.1;
    double stopMHz = 100;
    int points = 101;
    SweepMode sweepMode = SweepMode::Linear;
    int avg = 1; ///< passes per sweep
    double cwMHz = 100;

    int kestelPower = kKestelPowerSettingAuto; ///< or 0..3
    int kestelIfBandwidthHz = 0;               ///< 0: none chosen
    int morvaPowerLf = 1;                      ///< 0..3, below 100 MHz
    int morvaPowerHf = 3;                      ///< 0..3, above 100 MHz
    int morvaChannels = 0;                     ///< 0 both, 1 S11 only, 2 S21 only
    int morvaIfAverage = 1;                    ///< 1..80
    double sabrelPowerDbm = -10;
    int sabrelIfBandwidthHz = 1000;

    std::array<ChartKind, kChartSlotCount> slotArr{ChartKind::Rectangular, ChartKind::Smith, ChartKind::Empty,
                                                   ChartKind::Empty};
    int layout = 1; ///< of the chart grid
    SmithReadout smithReadout = SmithReadout::RplusLC;
    bool smithAdmittance = false;
    SavedTraces traces;
    bool logX = false;

    std::array<Marker, kMarkerCount> markers;
    int deltaRef = -1; ///< index of the reference marker; −1 is none

    int measureMode = 0; ///< the analysis shown; 0 is none
    double vf = 0.66;    ///< velocity factor of the cable analysis

    TouchstoneFormat tsFormat = TouchstoneFormat::RI;
    QString prefix = "Quarlyn"; ///< of file names; shared by all profiles

    bool limitEnabled = false;
    int limitTrace = 0;
    QList<LimitPoint> limitUpper;
    QList<LimitPoint> limitLower;

    bool autoSaveOn = false;
    QString autoSaveDir; ///< shared by all profiles

    bool calApply = true;
    bool calEnhanced = false;
    bool calDevice = false;

    QString lang = "auto"; ///< or a language code; shared by all profiles

    bool operator==(const Settings&) const = default;
};

/// What a family's profile holds before the user has changed anything.
Settings defaultSettings(Profile family = Profile::Morva);

/// The colours of TR1 to TR8.
QStringList tracePalette();

/// Moves traces that still stand in some default arrangement to that of `family`; true when it did.
bool migrateTraceDefaults(Settings* settings, Profile family);

/// The live traces for saved ones. A trace whose colour is no colour takes its palette colour, and so do all when
/// they could not be told apart.
QList<Trace> tracesFromSettings(const SavedTraces& saved);

SavedTraces tracesToSettings(const QList<Trace>& traces);
