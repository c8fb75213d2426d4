/*
 * Supplies refusals for optional functions and access to the sweep callbacks, of which the cancel
 * check and the gate may be unset.
 */
#include "core/device/vna_device.h"

#include "core/base/error_text.h"

bool VnaDevice::screenshot(Screenshot* /*out*/, QString* error)
{
    return fail(error, "Screenshot not supported by this device.");
}

bool VnaDevice::setClock(qint64 /*secsSinceEpoch*/, QString* error)
{
    return fail(error, "Clock not supported by this device.");
}

bool VnaDevice::sweepCancelled() const
{
    return callbacks_.cancelCheck && callbacks_.cancelCheck();
}

bool VnaDevice::wantsPartial(int pointsSoFar) const
{
    return callbacks_.partialSink && (!callbacks_.partialGate || callbacks_.partialGate(pointsSoFar));
}

void VnaDevice::deliverPartial(const Sweep& soFar) const
{
    // Calls the sink unchecked, and an empty `std::function` throws, so ask `wantsPartial` first.
    callbacks_.partialSink(soFar);
}
