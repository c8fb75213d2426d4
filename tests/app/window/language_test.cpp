/*
 * Checks that a change of language at run time leaves no text behind. The fixture brings the
 * window into a well-used state, then the tests collect every text of every widget as one sorted
 * list. One test compares the list after several switches with that of a fresh start, the other
 * looks up each text in the Chinese catalogue to find those that stayed English.
 */
#include "app/translations/catalogue.h"
#include "app/ui/appearance.h"
#include "tests/support/printers.h"
#include "tests/support/workbench.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSettings>
#include <QTableWidget>

#include <gmock/gmock.h>

namespace {

QStringList textsOf(const QWidget& widget)
{
    QStringList texts{widget.toolTip(), widget.windowTitle()};
    if (qobject_cast<const QLabel*>(&widget) || qobject_cast<const QAbstractButton*>(&widget))
        texts << widget.property("text").toString();
    if (const auto* edit = qobject_cast<const QLineEdit*>(&widget))
        texts << edit->placeholderText();
    // Of the plain text views only this one counts; the others hold logs, whose lines stay in the
    // language they were written in.
    if (const auto* view = qobject_cast<const QPlainTextEdit*>(&widget); view && view->objectName() == "measureView")
        texts << view->toPlainText();
    if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) {
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
    }
    if (const auto* table = qobject_cast<const QTableWidget*>(&widget)) {
        for (int i = 0; i < table->columnCount(); ++i)
            texts << table->horizontalHeaderItem(i)->text();
    }
    for (const QAction* action : widget.actions())
        texts << action->text();
    return texts;
}

/// Every text of every window, sorted, but for the logs and for how long the last sweep took.
QStringList allTexts()
{
    // Widgets given to `deleteLater` are still among all widgets until this event is handled, and
    // their old texts would be counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList texts;
    for (const QWidget* widget : QApplication::allWidgets())
        texts << textsOf(*widget);
    texts.removeAll(QString());
    // The duration differs from run to run, so "last sweep 12.5 ms" is cut to "last sweep".
    texts.replaceInStrings(QRegularExpression("last sweep [0-9.]+ m?s"), "last sweep");
    // Widgets come in no fixed order, and the set difference below needs sorted input.
    texts.sort();
    return texts;
}

/// A window that is in use: calibrated, with a slot named "Open", a floating panel and a firmware window.
struct LanguageTest : testing::Test
{
    void startIn(const QString& lang)
    {
        // The store is emptied during the restart, so nothing from an earlier start carries over
        // except the language given here.
        rig.restart([&] {
            QSettings store;
            store.clear();
            store.setValue("ui/lang", lang);
        });
        bench.rig.setNetwork(networks::asymmetric());
        bench.connect(rig, Workbench::kKestelPort);
        bench.rig.setNetwork(networks::reflections(0.9));
        rig.awaitSweep([&] { rig.click("Calibrate", "Open"); });
        rig.click("Calibrate", "Done (apply)");
        // The name is also a word in the catalogue, so a window that translates a user's own text
        // is found out.
        rig.type(rig.get<QLineEdit>("calSlotNameEdit"), "Open");
        rig.click("Measure", "+ Add point");
        rig.click("Display", "Store {0}");
        rig.action("Float markers panel").trigger();
        rig.action("Firmware update (DFU)...").trigger();
        for (const char* title : {"Stimulus", "Markers", "Device", "Files"})
            rig.panel(title);
    }

    void switchTo(const QString& lang) const { rig.get<Appearance>().setUiLanguage(lang); }

    // The bench provides the rig's hardware, so it must be built before the rig and outlive it.
    Workbench bench;
    WindowRig rig{bench.hardware()};
};

TEST_F(LanguageTest, AfterTwoSwitchesEveryTextIsThatOfAFreshStart)
{
    startIn("en");
    const QStringList fresh = allTexts();

    startIn("de");
    // This proves that the second start really was in German, without which the comparison could
    // pass for nothing.
    EXPECT_TRUE(allTexts().contains("Kalibrieren"));
    switchTo("zh");
    switchTo("en");
    const QStringList switched = allTexts();
    QStringList different;
    // Duplicates count: a text found twice in one list and once in the other is reported once.
    std::set_symmetric_difference(fresh.begin(), fresh.end(), switched.begin(), switched.end(),
                                  std::back_inserter(different));
    EXPECT_THAT(different, testing::IsEmpty());
}

TEST_F(LanguageTest, OnlyTheSlotsNameStaysEnglishWhereTheCatalogueHasAWord)
{
    startIn("en");
    switchTo("zh");
    QStringList untranslated = allTexts();
    // A text without an entry falls back to itself and is dropped, as is one whose translation is
    // the same. What remains has a Chinese word but is shown in English.
    untranslated.removeIf([](const QString& text) { return catalogueZh().value(text, text) == text; });
    EXPECT_THAT(untranslated, testing::ElementsAre("Open", "Open")); // its label and its tool tip
}

} // namespace
