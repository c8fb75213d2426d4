#pragma once

#include "core/analysis/trace_format.h"
#include "core/base/sweep_point.h"

#include <QColor>

inline constexpr int kTraceCount = 8;
inline constexpr int kChartSlotCount = 4;
inline constexpr int kMemorySlotCount = 4;

/// How a trace combines its memory with the live data.
enum class MemoryMode {
    Data = 0,
    DataOverMemory = 1,
    DataPlusMemory = 2,
    DataMinusMemory = 3,
    Normalize = 4,
    NormalizePeak = 5
};

/// One live trace: what it shows, where, and on which scale.
struct Trace
{
    SParam ch = SParam::S11;
    TraceFormat fmt = TraceFormat::LogMag;
    QColor color;
    int chart = -1;  ///< chart slot 0..3; −1 is off
    int memory = -1; ///< memory slot 0..3 (A..D); −1 is none
    MemoryMode memoryMode = MemoryMode::Data;
    int number = 0; ///< 1..8 in the copies handed to a chart pane, 0 in the main list
    bool autoScale = true;
    double perDiv = 10.0;
    double ref = 0.0;
    double refPos = 11.0; ///< divisions above the bottom

    TraceScale scale() const { return {perDiv, ref, refPos, autoScale}; }

    void setScale(const TraceScale& scale)
    {
        perDiv = scale.perDiv;
        ref = scale.ref;
        refPos = scale.refPos;
        autoScale = scale.autoScale;
    }

    bool operator==(const Trace&) const = default;
};
