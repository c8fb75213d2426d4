#include "app/ui/translate.h"
#include "core/device/device_service.h"
#include "tests/app/calibration/ecal_station.h"
#include "tests/support/wait.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QScopeGuard>

namespace {

using testing::Contains;

struct ECalDialogTest : testing::Test
{
    ECalDialog& open(const QStringList& pluggedIn)
    {
        ports = pluggedIn;
        dialog.emplace(service, 10e6, 900e6, 11, emulatedModules(ports)).show();
        QCoreApplication::processEvents();
        return *dialog;
    }

    QComboBox* combo(const char* name) const { return dialog->findChild<QComboBox*>(name); }
    bool showsConnected() const { return dialog->findChild<QPushButton*>("connectButton")->isChecked(); }

    PluggedModule first;
    PluggedModule second;
    QStringList ports;
    DeviceService service;
    std::optional<ECalDialog> dialog;
};

TEST_F(ECalDialogTest, SaysWhatIsMissingUntilAModuleIsPluggedIn)
{
    const ECalDialog& window = open({});
    EXPECT_EQ(statusOf(window), "No SabrelCAL on a COM port (VID 1209:4122). Plug it in and press Refresh.");
    EXPECT_FALSE(combo("port2Combo")->isVisible());
    press(window, "connectButton");
    EXPECT_EQ(statusOf(window), "No SabrelCAL found on a COM port - plug it in and press Refresh.");
    EXPECT_FALSE(showsConnected());

    ports = {first.host.portName()};
    first.emulator.script("*IDN?", QByteArrayList(2, "Toaster\r\n"));
    press(window, "refreshButton");
    EXPECT_EQ(statusOf(window), "Error: " + ports[0] + " - Not a SabrelCAL device (*IDN? = \"Toaster\").");
    EXPECT_FALSE(showsConnected());

    first.emulator.script("*IDN?", {});
    first.emulator.script(":COEFFicient:LIST?", {"ERROR\r\n"});
    press(window, "connectButton");
    EXPECT_TRUE(showsConnected());
    EXPECT_TRUE(statusOf(window).startsWith("Error: SabrelCAL returned ERROR"));
    press(window, "calibrateButton");
    EXPECT_EQ(statusOf(window), "No SabrelCAL coefficient set selected.");

    press(window, "refreshSetsButton");
    press(window, "connectButton");
    EXPECT_EQ(combo("setCombo")->count(), 2);
    press(window, "calibrateButton");
    EXPECT_EQ(statusOf(window), "Connect SabrelCAL first");
    EXPECT_THAT(first.emulator.commands(),
                testing::Not(Contains(
                    testing::ResultOf([](const QByteArray& line) { return line.startsWith(":PORT"); }, true))));
}

TEST_F(ECalDialogTest, TheModuleThatIsShownIsTheOneThatIsConnected)
{
    const ECalDialog& window = open({first.host.portName(), second.host.portName()});
    EXPECT_FALSE(showsConnected());
    combo("moduleCombo")->setCurrentIndex(1);
    EXPECT_TRUE(showsConnected());

    press(window, "refreshButton");
    press(window, "connectButton");
    EXPECT_EQ(statusOf(window), "Disconnected");
    press(window, "refreshButton");
    EXPECT_TRUE(showsConnected());
    EXPECT_EQ(combo("moduleCombo")->currentText(), second.host.portName() + "  (SabrelCAL)");
    EXPECT_EQ(second.emulator.commands().count("*IDN?"), 2);
    EXPECT_TRUE(first.emulator.commands().isEmpty());
}

TEST_F(ECalDialogTest, WhatTheModuleSaysIsNeitherMarkupNorTranslated)
{
    const auto backToEnglish = qScopeGuard([] { setLanguage(kEnglish); });
    setLanguage(languageFromCode("zh"));
    first.emulator.script("*IDN?", {"SabrelCAL,<b>7</b>\r\n"});
    first.emulator.script(":COEFFicient:LIST?", {"Open,Load\r\n"});
    ECalDialog& window = open({first.host.portName()});
    ASSERT_TRUE(waitUntil([&] { return showsConnected(); }));
    retranslateWidgets(&window);

    EXPECT_EQ(statusOf(window), "已连接: SabrelCAL,<b>7</b>");
    EXPECT_EQ(window.findChild<QLabel*>("statusLabel")->textFormat(), Qt::PlainText);
    ASSERT_TRUE(service.openSimulator(SimDut::Open));
    press(window, "calibrateButton");
    EXPECT_THAT(first.emulator.commands(), Contains(":COEFF:GET? Open P1_OPEN"));
}

} // namespace
