/*
 * Keeps one sweep per slot and reports a change only when a slot's content really differs.
 */
#include "app/views/memories.h"

#include "app/calibration/calibration_state.h"
#include "core/analysis/trace.h"

#include <utility>

Memories::Memories(const CalibrationState& calibration, QObject* parent)
    : QObject(parent)
    , calibration_(calibration)
    , memories_(kMemorySlotCount)
{
}

void Memories::storeMemory(int slot)
{
    set(slot, calibration_.correctedData());
}

void Memories::clearMemory(int slot)
{
    set(slot, {});
}

void Memories::clearAll()
{
    for (int slot = 0; slot < kMemorySlotCount; ++slot)
        clearMemory(slot);
}

void Memories::set(int slot, const Sweep& points)
{
    // The range check must come before the indexing. The exchange stores the points and returns
    // the old ones for comparison, so clearing an empty slot emits nothing.
    if (slot >= 0 && slot < kMemorySlotCount && std::exchange(memories_[slot], points) != points)
        emit changed();
}
