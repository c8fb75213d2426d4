/*
 * Keeps the models in one list that is built on the first call and returned by reference, so
 * callers share it and must not modify it.
 */
#include "core/device/simulator/sim_dut.h"

const QList<SimDutEntry>& simDutModels()
{
    static const QList<SimDutEntry> models{
        {SimDut::Antenna, "Antenna"},
        {SimDut::Filter, "Filter"},
        {SimDut::Crystal, "Crystal"},
        {SimDut::Cable, "Cable"},
        {SimDut::Rlc, "RLC"},
        {SimDut::Open, "Open"},
        {SimDut::Short, "Short"},
        {SimDut::Load, "Load"},
        {SimDut::Thru, "Thru"},
        {SimDut::Isolation, "Isolation"},
        {SimDut::Imported, "Imported file"},
    };
    return models;
}
