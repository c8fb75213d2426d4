/*
 * Builds a device's label for messages; two devices with equal name and driver get the same one.
 */
#include "firmware/dfu_device.h"

QString displayName(const DfuDevice& device)
{
    return QString("%1 (%2 driver)").arg(device.name, device.driver);
}
