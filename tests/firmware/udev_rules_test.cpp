/*
 * Looks for the USB identity of each device in the ID lists, and of the boot loader that the
 * emulator describes, in two texts: the packaged udev rules and the Linux guide.
 */
#include "core/device/usb_ids.h"
#include "tests/support/dfu_emulator.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QString sourceFile(const QString& path)
{
    QFile file(QUARLYN_SOURCE_DIR "/" + path);
    // An unreadable file yields empty text, which fails the expectations instead of passing
    // unnoticed.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(UdevRules, CoverEveryDeviceThatTheProgramOpens)
{
    const UsbDescription bootloader = DfuEmulator().description();
    QList<UsbId> ids{kSabrelCalUsbId, {bootloader.vendorId, bootloader.productId}};
    std::ranges::copy(kSerialAnalyserUsbIds, std::back_inserter(ids));
    std::ranges::copy(kSabrelVnaUsbIds, std::back_inserter(ids));

    const QString rules = sourceFile("packaging/70-quarlyn.rules");
    const QString guide = sourceFile("docs/LINUX.md");
    for (const UsbId& id : ids) {
        // udev compares text, and the kernel writes lower case.
        const QString pair = QString::asprintf("%04x:%04x", id.vendor, id.product);
        // The leading \n ties the match to the start of a line, so a commented-out rule does not
        // count.
        const QString rule = R"(\nATTRS?\{idVendor\}=="%1", ATTRS?\{idProduct\}=="%2", TAG\+="uaccess")";
        EXPECT_TRUE(rules.contains(QRegularExpression(rule.arg(pair.first(4), pair.last(4))))) << qPrintable(pair);
        EXPECT_TRUE(guide.contains(pair)) << qPrintable(pair);
    }
}

} // namespace
