/*
 * Tests the path from a locale name to a language, from an English text to its translation, and
 * from there to the widgets. Widgets are built in English, and retranslateWidgets() walks a tree
 * and replaces the texts it knows, keeping the English source so that it can go on to another
 * language or back. Literal texts, such as names and typed input, have to pass through untouched.
 * The current language is global, so the fixture resets it after each test.
 */
#include "app/ui/controls.h"
#include "app/ui/literal_text.h"
#include "app/ui/translate.h"
#include "tests/support/printers.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

TEST(Language, ReadsCodesAndLocaleNames)
{
    // Blanks and letter case are ignored and the region after "_" or "-" is dropped, so "pt-BR"
    // gives "pt". An empty or unknown name gives English.
    const std::pair<const char*, const char*> cases[] = {
        {"zh_TW", "zh"}, {"ZH", "zh"}, {" de ", "de"}, {"pt-BR", "pt"}, {"en-GB", "en"}, {"", "en"}, {"AUTO", "en"},
    };
    for (const auto& [name, code] : cases)
        EXPECT_EQ(languageCode(languageFromCode(name)), code) << name;
    // Numbers outside the known languages, on either side, also give English.
    EXPECT_EQ(languageCode(99), "en");
    EXPECT_EQ(languageCode(-1), "en");
}

TEST(Language, TheDesktopsFirstKnownLanguageWinsEvenIfItIsEnglish)
{
    // English in first place is a match like any other, so the later German does not win. Finnish
    // is unknown and skipped, and with nothing left the result is English.
    EXPECT_EQ(languageCode(preferredLanguage({"en-US", "de-DE"})), "en");
    EXPECT_EQ(languageCode(preferredLanguage({"fi-FI", "de-DE", "en-US"})), "de");
    EXPECT_EQ(languageCode(preferredLanguage({"fi-FI"})), "en");
}

class Translate : public testing::Test
{
protected:
    ~Translate() override { setLanguage(kEnglish); }

    // The language has to be set first, because retranslating uses the current one.
    void switchTo(const QString& code)
    {
        setLanguage(languageFromCode(code));
        retranslateWidgets(&root);
    }

    // Owns the widgets that the tests create with it as parent.
    QWidget root;
};

TEST_F(Translate, EachLanguageUsesItsOwnCatalogue)
{
    const std::pair<const char*, const char*> cases[] = {
        {"en", "File"},     {"zh", "文件"}, {"es", "Archivo"}, {"fr", "Fichier"}, {"pt", "Arquivo"}, {"ru", "Файл"},
        {"ja", "ファイル"}, {"ko", "파일"}, {"de", "Datei"},   {"pl", "Plik"},    {"uk", "Файл"},    {"nl", "Bestand"},
    };
    for (const auto& [code, word] : cases) {
        switchTo(code);
        // The mnemonic's "&" may stand anywhere in a translation, so it is removed first. Only the
        // start is compared, which leaves room for more text after the word.
        EXPECT_TRUE(translate("&File").remove('&').startsWith(word)) << code;
    }
    // No catalogue has number 12, so the text comes back as it was, "&" included.
    setLanguage(12);
    EXPECT_EQ(translate("&File"), "&File");
}

TEST_F(Translate, FallsBackOnTheTextWithoutMnemonicAndThenOnEnglish)
{
    switchTo("de");
    // The lookup succeeds without the "&", whereas an unknown text keeps its own. The placeholder
    // {2} has no argument here and stays visible.
    EXPECT_EQ(translate("&Close"), "Schließen");
    EXPECT_EQ(translate("&No such text"), "&No such text");
    EXPECT_EQ(translateArgs("{1} of {0}, {2}", {"a", "b"}), "b of a, {2}");
}

TEST(TranslateArgs, FillsEachPlaceholderOnceAndShowsArgumentsAsTheyAre)
{
    // Eleven arguments make {10} valid, which tells a two-digit index from {1} followed by a 0.
    // The ninth contains placeholders itself, to show that inserted text is not scanned again.
    const QStringList eleven{"a", "b", "c", "d", "e", "f", "g", "h", "SN{1}{7}", "USB", "k"};
    // Only plain decimal indexes with an argument are filled: {01}, {-1} and {1 } stay, while
    // {{0}} becomes {x}. 4294967296 is 2^32, which would wrap to 0 in 32 bits and wrongly select
    // "x".
    const struct
    {
        QString english;
        QStringList args;
        QString expected;
    } cases[] = {
        {"Error: {0} - {1}", {"ttyACM0", "bad reply {0}"}, "Error: ttyACM0 - bad reply {0}"},
        {"serial {8} · {9}", eleven, "serial SN{1}{7} · USB"},
        {"{1}{10}{0}", eleven, "bka"},
        {"{0}{1}", {"{1}", "{0}"}, "{1}{0}"},
        {"{2} {01} {-1} {} {1 } {{0}} {0", {"x", "y"}, "{2} {01} {-1} {} {1 } {x} {0"},
        {"{99999999999999999999} {4294967296} }{", {"x"}, "{99999999999999999999} {4294967296} }{"},
        {"no placeholder", {"x"}, "no placeholder"},
        {"{0}", {""}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(translateArgs(c.english, c.args), c.expected) << qPrintable(c.english);
}

TEST_F(Translate, EveryKindOfTextGoesThereAndBack)
{
    auto* button = new QPushButton("Connect", &root);
    button->setToolTip("Close");
    auto* action = new QAction("Disconnect", &root);
    auto* combo = new QComboBox(&root);
    combo->addItem("Frequency", 7);
    auto* table = new QTableWidget(0, 2, &root);
    // Only one of the two columns gets a label, so the second has no header item and retranslating
    // has to cope with that.
    table->setHorizontalHeaderLabels({"&Device"});
    // The content of a line edit belongs to the user and stays "Close", while its placeholder is
    // translated.
    auto* edit = new QLineEdit("Close", &root);
    edit->setPlaceholderText("Files");
    root.setWindowTitle("Display");
    const auto shown = [&] {
        return QStringList{button->text(),          button->toolTip(),  action->text(),
                           combo->currentText(),    root.windowTitle(), table->horizontalHeaderItem(0)->text(),
                           edit->placeholderText(), edit->text()}
            .join(' ');
    };

    // Going through French first shows that German is looked up from the English source and not
    // from the text on display.
    switchTo("fr");
    switchTo("de");
    EXPECT_EQ(shown(), "Verbinden Schließen Trennen Frequenz Anzeige Gerät Dateien Close");
    EXPECT_EQ(englishText(button), "Connect");
    EXPECT_EQ(comboValue(combo), 7);
    switchTo("en");
    EXPECT_EQ(shown(), "Connect Close Disconnect Frequency Display Device Files Close");
}

TEST_F(Translate, TextsSetDirectlyAreLearntAndTheirNeighboursKept)
{
    auto* label = new QLabel("Connect", &root);
    auto* combo = new QComboBox(&root);
    combo->addItems({"Close", "Device"});
    switchTo("de");

    // These changes bypass the translation functions. The new English texts have to be picked up
    // at the next switch, and the insertion moves "Close" from index 0 to 1 and "Display" from 1
    // to 2.
    label->setText("Disconnect");
    combo->setItemText(1, "Display");
    combo->insertItem(0, "Files");
    switchTo("de");
    EXPECT_EQ(label->text(), "Trennen");
    EXPECT_EQ(combo->itemText(2), "Anzeige");

    // "Close" was translated at its old index, so its English source has to be found again at the
    // new one.
    switchTo("en");
    EXPECT_EQ(label->text(), "Disconnect");
    EXPECT_EQ(QStringList({combo->itemText(0), combo->itemText(1), combo->itemText(2)}).join(' '),
              "Files Close Display");
}

TEST_F(Translate, TemplatesMadeInOneLanguageFollowToAnother)
{
    switchTo("de");
    auto* button = new QPushButton(&root);
    // Only the template is translated. The argument "Close" has a translation of its own but stays
    // as given, giving "Close ablegen".
    setTranslatedText(button, "Store {0}", {"Close"});
    setTranslatedToolTip(button, "Store {0}", {"B"});
    auto* combo = new QComboBox(&root);
    addTranslatedItem(combo, "Store {0}", 1, {"C"});
    EXPECT_EQ(button->text(), "Close ablegen");

    switchTo("en");
    EXPECT_EQ(button->text(), "Store Close");
    EXPECT_EQ(button->toolTip(), "Store B");
    EXPECT_EQ(combo->currentText(), "Store C");
}

TEST_F(Translate, NamesAreNeverTranslated)
{
    auto* label = new QLabel(&root);
    // The literal call has to cancel the template set just before it, or the switch to German
    // would translate the name.
    setTranslatedText(label, "Files");
    setLiteralText(label, "Files");
    setLiteralToolTip(label, "Close");
    auto* combo = new QComboBox(&root);
    addLiteralItem(combo, "Device");
    auto* exempt = new QComboBox(&root);
    exempt->addItem("Device");
    exempt->setProperty("noTranslate", true);

    switchTo("de");
    EXPECT_EQ(label->text(), "Files");
    EXPECT_EQ(label->toolTip(), "Close");
    EXPECT_EQ(combo->currentText(), "Device");
    EXPECT_EQ(exempt->currentText(), "Device");

    // The reverse also holds: a translated text set later lifts the literal state.
    setTranslatedText(label, "Files");
    EXPECT_EQ(label->text(), "Dateien");
}

TEST_F(Translate, OutsideTextIsNeitherMarkupNorMnemonic)
{
    const QString name = "<img src=x><b>R&D</b>";
    // A tool tip may be read as rich text, so the test compares what a reader would see after
    // rendering, not the stored string.
    const auto rendered = [](const QString& toolTip) {
        QTextDocument document;
        document.setHtml(toolTip);
        return document.toPlainText();
    };
    QLabel literal;
    setLiteralText(&literal, name);
    setLiteralToolTip(&literal, name);
    QLabel framed;
    setTranslatedText(&framed, "Error: {0}", {name});
    setTranslatedToolTip(&framed, "Error: {0}", {name});
    QPushButton button;
    setLiteralText(&button, name);

    EXPECT_EQ(literal.textFormat(), Qt::PlainText);
    EXPECT_EQ(literal.text(), name);
    EXPECT_EQ(rendered(literal.toolTip()), name);
    EXPECT_EQ(framed.textFormat(), Qt::PlainText);
    EXPECT_EQ(rendered(framed.toolTip()), "Error: " + name);
    // An unescaped "&" in "R&D" would have given the button the shortcut Alt+D.
    EXPECT_TRUE(button.shortcut().isEmpty());
}

TEST_F(Translate, AHookMayDeleteWidgetsThatHaveHooks)
{
    auto* rebuilt = new QWidget(&root);
    QString composed;
    // The hook destroys a widget below the one being retranslated, so the walk must not use
    // pointers it gathered earlier without checking them. Exchanging the pointer for null makes a
    // second run delete nothing.
    onRetranslate(&root, [&] {
        delete std::exchange(rebuilt, nullptr);
        composed = translate("Device") + " ✓";
    });
    rebuilt->setParent(new QWidget(&root)); // now found after the hook above
    onRetranslate(rebuilt, [] { ADD_FAILURE() << "ran although its owner is gone"; });

    switchTo("de");
    EXPECT_EQ(composed, "Gerät ✓");
}

} // namespace
