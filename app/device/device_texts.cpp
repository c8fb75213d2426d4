/*
 * Turns the state of the device service and the link counters into the short texts of the Device
 * panel. The fixed wording goes through the translator and the values are put into numbered
 * placeholders, so a translation can move them around. Both public functions give an empty string
 * when there is nothing to report.
 */
#include "app/device/device_texts.h"

#include "app/ui/translate.h"
#include "core/base/formatting.h"
#include "core/device/device_service.h"

namespace {

QString linkName(const DeviceService& service, const VnaInfo& info)
{
    // Asked first, so that the simulator is named as such whatever `info.valid` says.
    if (service.isSimulator())
        return translate("simulator");
    return translate(info.valid ? "USB (binary protocol)" : "serial (text protocol)");
}

QString temperatureText(double celsius)
{
    // kNoTemperatureC is a marker for "no reading" and is compared exactly; it shows as a dash
    // instead of a number.
    return celsius == kNoTemperatureC ? QString("—") : QString::number(celsius, 'f', 1);
}

} // namespace

QString deviceInfoText(const DeviceService& service)
{
    if (!service.isConnected())
        return {};
    const VnaInfo info = service.info();
    const QString serial = service.serialNumber();
    // The order is fixed by the placeholders of both texts below. For a Sabrel these eight values
    // fill {0} to {7} and the three added ones {8} to {10}. For the others the name takes {0}, so
    // the same values move to {1} to {8} and the link is {9}. A serial number that is still empty
    // shows as "…".
    const QStringList identity{QString::number(info.fwMajor),   QString::number(info.fwMinor),
                               QString::number(info.hwId),      QString::number(info.protocol),
                               QString::number(info.maxPoints), formatFrequency(info.minHz, 6),
                               formatFrequency(info.maxHz, 6),  serial.isEmpty() ? "…" : serial};
    if (service.isSabrel()) {
        return translateArgs("SabrelVNA · fw {0}.{1}\nhw {2} · proto {3} · max {4} pts\n{5} – {6}\nserial {7} · USB\n"
                             "power {8} dBm · IFBW {9} Hz · {10} °C",
                             identity + QStringList{QString::number(service.sabrelPowerDbm(), 'f', 2),
                                                    QString::number(service.ifBandwidth()),
                                                    temperatureText(service.sabrelTemperatureC())});
    }
    return translateArgs("{0} · fw {1}.{2}\nhw {3} · proto {4} · max {5} pts\n{6} – {7}\nserial {8} · {9}",
                         QStringList{info.name} + identity + QStringList{linkName(service, info)});
}

QString linkStatsText(const LinkStats& stats)
{
    if (stats.records < 1)
        return {};
    QString text = translateArgs("records {0}", {QString::number(stats.records)});
    if (stats.badChecksums > 0)
        text += translateArgs("  ·  {0} bad checksum", {QString::number(stats.badChecksums)});
    // From one second on the time is given in seconds: 2000 ms reads "2.00 s" and 850 ms reads
    // "850.0 ms". A time of zero adds no line.
    if (stats.lastSweepMs >= 1000)
        text += translateArgs("\nlast sweep {0} s", {QString::number(stats.lastSweepMs / 1000, 'f', 2)});
    else if (stats.lastSweepMs > 0)
        text += translateArgs("\nlast sweep {0} ms", {QString::number(stats.lastSweepMs, 'f', 1)});
    return text;
}
