/*
 * Checks the JSON text of calibration kits against the kit structure in both directions, then how
 * the reader treats gaps, male and female variants, and documents it must refuse. withStandards()
 * supplies a short and a load, so a test only writes the entries it is about. Outputs start from a
 * lossy kit where it matters that a value was reset or left alone.
 */
#include "core/files/calkit_file.h"
#include "tests/support/calibration_bench.h"
#include "tests/support/printers.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

QString withStandards(const QString& entries)
{
    // The short has no parameters and the load has a number in their place; both read as ideal.
    // The caller's entries come first and must include an open for the kit to be complete.
    return QString(R"({"standards": [%1, {"type": "Short"}, {"type": "Load", "params": 3}]})").arg(entries);
}

TEST(CalkitFile, WritesAndReadsTheDevicesVocabulary)
{
    const QString text = R"({"Description": "Küvette", "Manufacturer": "Quarlyn", "Serialnumber": "",
        "version": "Quarlyn", "standards": [
        {"type": "Open", "params": {"C0": 1, "C1": 2, "C2": 3, "C3": 4, "Z0": 50, "delay": 5, "loss": 6,
                                    "name": "Default"}},
        {"type": "Short", "params": {"L0": 7, "L1": 8, "L2": 9, "L3": 10, "Z0": 50, "delay": 11, "loss": 12,
                                     "name": "Default"}},
        {"type": "Load", "params": {"resistance": 49, "Lseries": 4e-12, "Cparallel": 5e-13, "Cfirst": false, "Z0": 50,
                                    "delay": 13, "loss": 14, "name": "Default"}},
        {"type": "Through", "params": {"Z0": 50, "delay": 15, "loss": 16, "name": "Default"}}]})";
    // Series inductance and parallel capacitance are scaled by 1e12 between file and kit: 4e-12
    // becomes 4 and 5e-13 becomes 0.5. Delays and losses are taken over unchanged.
    const CalKit kit{"Küvette",
                     {.c0 = 1, .c1 = 2, .c2 = 3, .c3 = 4, .delayPs = 5, .loss = 6},
                     {.l0 = 7, .l1 = 8, .l2 = 9, .l3 = 10, .delayPs = 11, .loss = 12},
                     {.r = 49, .lPh = 4, .cParallel = 0.5, .cFirst = false, .delayPs = 13, .loss = 14},
                     {.delayPs = 15, .loss = 16}};

    EXPECT_EQ(calkitToJson(kit), QString::fromUtf8(QJsonDocument::fromJson(text.toUtf8()).toJson()));
    CalKit read;
    EXPECT_TRUE(readCalkit(text, &read));
    EXPECT_EQ(read, kit);
}

TEST(CalkitFile, WhatIsMissingOrMistypedIsIdeal)
{
    CalKit kit = lossyKit();
    bool hasVariants = true;
    ASSERT_TRUE(readCalkit(withStandards(R"({"type": "Open", "params": {"C0": "50", "Z0": 75}}, 7,
        {"type": "Through", "params": {"delay": 3}}, {"type": "Through", "params": {"delay": 4}})"),
                           &kit, nullptr, nullptr, &hasVariants));
    EXPECT_FALSE(hasVariants);
    // The string C0 counts as missing, the stray 7 is skipped, and of two Through entries the
    // first wins, without making variants as two opens would.
    EXPECT_EQ(kit, (CalKit{"Imported kit", {}, {}, {}, {.delayPs = 3}}));
}

TEST(CalkitFile, TellsMaleFromFemaleStandards)
{
    // Case does not matter, and "Female" contains "male", so a plain search for "male" would take
    // it for both. Names that tell nothing go by order, first male, then female. With two females,
    // the male kit takes the first open as well.
    const struct
    {
        QString firstName, secondName;
        double maleC0, femaleC0;
    } cases[] = {{"m", "SMA Female", 1, 2}, {"FEMALE", "male", 2, 1}, {"a", "b", 1, 2}, {"female", "female", 1, 1}};
    for (const auto& c : cases) {
        const QString text = withStandards(QString(R"({"type": "Open", "params": {"name": "%1", "C0": 1}},
                                                      {"type": "Open", "params": {"name": "%2", "C0": 2}})")
                                               .arg(c.firstName, c.secondName));
        CalKit kit = lossyKit();
        CalKit male;
        CalKit female;
        bool hasVariants = false;
        ASSERT_TRUE(readCalkit(text, &kit, &male, &female, &hasVariants));
        EXPECT_TRUE(hasVariants);
        // With variants the result goes to the male and female kits alone, and the plain kit keeps
        // what it held.
        EXPECT_EQ(kit, lossyKit());
        EXPECT_EQ(male, (CalKit{"Male", {.c0 = c.maleC0}, {}, {}, {}})) << "case " << &c - cases;
        EXPECT_EQ(female, (CalKit{"Female", {.c0 = c.femaleC0}, {}, {}, {}})) << "case " << &c - cases;
    }
}

TEST(CalkitFile, RefusesOtherDocumentsAndKeepsTheKit)
{
    const QString foreign = "Not a SabrelVNA calibration kit (missing \"standards\").";
    const std::pair<QString, QString> cases[] = {
        {"", "Not valid JSON."},
        {calkitToJson(idealKit()).chopped(9), "Not valid JSON."},
        {"[]", foreign},
        {R"({"standards": {"type": "Open"}})", foreign},
        {withStandards(R"({"type": "open"})"), "Calibration kit is missing OPEN / SHORT / LOAD standards."},
        // Finite in farads, but not in picofarads.
        {withStandards(R"({"type": "Open"}, {"type": "Load", "params": {"Cparallel": 1e308}})"),
         "Calibration kit has a LOAD value that is out of range."},
    };
    for (const auto& [text, message] : cases) {
        CalKit kit = lossyKit();
        QString error;
        // One kit serves as all three outputs, so a write to any of them before the refusal would
        // show.
        EXPECT_FALSE(readCalkit(text, &kit, &kit, &kit, nullptr, &error));
        EXPECT_EQ(error, message);
        EXPECT_EQ(kit, lossyKit());
    }
}

} // namespace
