#pragma once

// What the Device panel says about the device and its link, in the current language.

#include <QString>

class DeviceService;
struct LinkStats;

/// Identity, limits and link in a few lines; empty without a device.
QString deviceInfoText(const DeviceService& service);

/// Empty before the first record.
QString linkStatsText(const LinkStats& stats);
