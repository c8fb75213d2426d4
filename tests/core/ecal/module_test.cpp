/*
 * Tests the command layer of the module against an emulator whose scripted replies are used up one
 * by one, after which it answers normally. ModuleBench connects first unless told otherwise and
 * records pauses instead of sleeping, so the expected waits show exactly when a command was
 * repeated.
 */
#include "tests/core/ecal/module_bench.h"

namespace {

using ecal::Standard;

TEST(EcalModule, ConnectsOnlyToAModuleThatNamesItself)
{
    const struct
    {
        QByteArrayList replies;
        QString identity;
        QString error;
        // 200 ms pass before the first identification query and 500 ms before the second.
        QList<int> waits;
    } cases[] = {
        {{}, SabrelCalEmulator::kIdentity, "", {200}},
        {{"ERROR\r\n", "*IDN?\r\n sabrelcal 2 \r\n"}, "sabrelcal 2", "", {200, 500}},
        {{"Multimeter %1\r\n"}, "", "Not a SabrelCAL device (*IDN? = \"Multimeter %1\").", {200}},
        {{"\r\n", "\r\n"}, "", "no answer to *IDN?", {200, 500}},
        {{"ERROR\r\n", "\r\n"}, "", "SabrelCAL returned ERROR for \"*IDN?\".", {200, 500}},
        {{"", ""}, "", kTimeoutText, {200, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        ModuleBench bench(false);
        bench.emulator.script("*IDN?", c.replies);
        if (c.error == kTimeoutText)
            bench.module.timing.queryMs = ModuleBench::kImpatientMs;
        EXPECT_EQ(ecal::connect(bench.module, bench.host.portName(), &bench.error), c.error.isEmpty());
        EXPECT_EQ(bench.module.link.isOpen(), c.error.isEmpty());
        EXPECT_EQ(bench.module.identity, c.identity);
        EXPECT_EQ(bench.error, c.error);
        EXPECT_EQ(bench.waits, c.waits);
    }
}

TEST(EcalModule, AQuerySkipsOneEchoAndLeftOverLines)
{
    ModuleBench bench;
    // The first line that equals the command is taken for its echo, so the second is the answer.
    // The lower-case error is an ordinary answer too, and the line left over must not reach the
    // next query.
    bench.emulator.script(":TEMP?", {":TEMP?\r\n:TEMP?\r\n", "error\r\nleft over\r\n"});
    EXPECT_EQ(ecal::query(bench.module, ":TEMP?", 4000), ":TEMP?");
    EXPECT_EQ(ecal::query(bench.module, ":TEMP?", 4000), "error");
    bench.emulator.setEcho(true);
    bench.host.setFragmentSize(3);
    EXPECT_EQ(ecal::temperature(bench.module), 35.25);

    ecal::disconnect(bench.module);
    EXPECT_FALSE(ecal::query(bench.module, ":TEMP?", 4000, &bench.error));
    EXPECT_EQ(bench.error, "SabrelCAL is not connected.");
}

TEST(EcalModule, ASwitchIsReadBackAndRepeatedOnce)
{
    const QString mismatch = "SabrelCAL port 1 reports \"%1\" after setting OPEN.";
    const struct
    {
        QByteArrayList states;
        qsizetype switches;
        QString error;
    } cases[] = {
        {{}, 1, ""},
        {{"port 1 open\r\n"}, 1, ""},
        {{"\r\n"}, 1, ""},
        {{"ERROR\r\n"}, 1, ""},
        {{"SHORT\r\n"}, 2, ""},
        {{"SHORT\r\n", "OPENED\r\n"}, 2, mismatch.arg("OPENED")},
        {{"SHORT\r\n", "\r\n"}, 2, mismatch.arg("SHORT")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        ModuleBench bench;
        bench.emulator.script(":PORT? 1", c.states);
        // A success has to clear this text, as the expected error is then empty.
        bench.error = "An earlier failure.";
        EXPECT_EQ(ecal::setPort(bench.module, 1, Standard::Open, 2, &bench.error), c.error.isEmpty());
        EXPECT_EQ(bench.error, c.error);
        EXPECT_EQ(bench.commands().join('|') + '|', QByteArray(":PORT 1 OPEN|:PORT? 1|").repeated(c.switches));
        EXPECT_THAT(bench.waits, testing::ElementsAreArray(QList<int>(c.switches - 1, 150)));
    }
}

TEST(EcalModule, SilenceConfirmsASwitchOnlyBeforeAWrongState)
{
    ModuleBench bench;
    bench.emulator.script(":PORT? 3", {"THROUGH 1\r\n", "", ""});
    // The pause falls between the two attempts, so the first reply still has the generous time-out
    // and only the silence after it is cut short.
    bench.module.timing.wait = [&](int) { bench.module.timing.queryMs = ModuleBench::kImpatientMs; };
    EXPECT_FALSE(ecal::setPort(bench.module, 3, Standard::Through, 4, &bench.error));
    EXPECT_EQ(bench.error, "SabrelCAL port 3 reports \"THROUGH 1\" after setting THROUGH 4.");
    // This switch meets silence straight away, with no wrong state before it, and passes.
    EXPECT_TRUE(ecal::setPort(bench.module, 3, Standard::Through, 4));
    EXPECT_TRUE(ecal::portStateMatches("p3 through p4", "THROUGH 4"));
}

TEST(EcalModule, ResetStopsAtThePortThatRefuses)
{
    ModuleBench bench;
    for (int port = 1; port <= 4; ++port)
        ASSERT_TRUE(ecal::setPort(bench.module, port, Standard::Load));

    // One refusal for each of the two resets below: a reset that tried again by itself would use
    // up both.
    bench.emulator.script(":PORT 2 NONE", {"ERROR\r\n", "ERROR\r\n"});
    EXPECT_FALSE(ecal::resetRelays(bench.module));
    EXPECT_FALSE(ecal::resetRelays(bench.module, &bench.error));
    EXPECT_EQ(bench.error, "SabrelCAL returned ERROR for \":PORT 2 NONE\".");
    // Port 1 was released before the refusal; ports 3 and 4 were not reached and keep their LOAD.
    EXPECT_EQ(bench.emulator.relays(), (QByteArrayList{"NONE", "LOAD", "LOAD", "LOAD"}));

    EXPECT_TRUE(ecal::resetRelays(bench.module, &bench.error));
    EXPECT_EQ(bench.emulator.relays(), QByteArrayList(4, "NONE"));
}

TEST(EcalModule, ListsItsSets)
{
    ModuleBench bench;
    bench.emulator.script(":COEFFicient:LIST?", {"FACTORY, USER1\tUSER2,\r\n", "ERROR\r\n", "\r\n"});
    const QStringList three{"FACTORY", "USER1", "USER2"};
    QStringList sets;
    EXPECT_TRUE(ecal::listCoefficientSets(bench.module, &sets));
    EXPECT_EQ(sets, three);
    EXPECT_FALSE(ecal::listCoefficientSets(bench.module, &sets));
    // A refused query leaves the caller's list as it was, while an empty answer succeeds and
    // clears it.
    EXPECT_EQ(sets, three);
    EXPECT_TRUE(ecal::listCoefficientSets(bench.module, &sets));
    EXPECT_TRUE(sets.isEmpty());
}

} // namespace
