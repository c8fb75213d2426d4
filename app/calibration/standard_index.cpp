/*
 * Answers questions about a standard from one table indexed by its enum value.
 */
#include "app/calibration/standard_index.h"

#include <array>

namespace {

struct StandardFacts
{
    SimDut model;
    const char* name = nullptr;
    // Null for the standards of port 2, which have no list in the slot.
    QList<Complex> CalibrationSlot::*measurement = nullptr;
};

const StandardFacts& factsOf(StandardIndex standard)
{
    // The rows must keep the order of StandardIndex, as the lookup neither searches nor checks
    // bounds.
    static constexpr std::array<StandardFacts, 8> kFacts{{
        {SimDut::Open, "OPEN", &CalibrationSlot::open},
        {SimDut::Short, "SHORT", &CalibrationSlot::shortStd},
        {SimDut::Load, "LOAD", &CalibrationSlot::load},
        {SimDut::Thru, "THRU", &CalibrationSlot::thru},
        {SimDut::Isolation, "ISOLATION", &CalibrationSlot::isolation},
        {SimDut::OpenPort2},
        {SimDut::ShortPort2},
        {SimDut::LoadPort2},
    }};
    return kFacts[static_cast<size_t>(standard)];
}

} // namespace

QString standardName(StandardIndex standard)
{
    return factsOf(standard).name;
}

bool isMeasured(const CalibrationSlot& slot, StandardIndex standard)
{
    // The port test comes first because applying a null member pointer is undefined behaviour.
    return !isOnPort2(standard) && !(slot.*factsOf(standard).measurement).isEmpty();
}

SimDut simulatedStandard(StandardIndex standard)
{
    return factsOf(standard).model;
}
