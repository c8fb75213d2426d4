/*
 * Checks the translation tables as data. The parameterised tests run over each language and
 * compare each English key with its translation by pattern: placeholders, blanks, symbols, figures
 * and mnemonics have to survive. The plain tests then compare the sets of keys, with German as the
 * reference, and look up single texts. The last one feeds the builder with rows of its own.
 */
#include "app/translations/catalogue.h"
#include "app/translations/catalogue_builder.h"
#include "tests/support/printers.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct Language
{
    QString code;
    // A function and not a reference, so that filling kLanguages does not call for any catalogue
    // yet.
    const Catalogue& (*catalogue)();
    QStringList samples; ///< The translations of kSampleKeys.
};

// The samples of each language must stand in this order, as they are compared as lists.
const QStringList kSampleKeys = {"&File", "Error: {0}", "Point {0}", "Clear {0}"};

const Language kLanguages[] = {
    {"zh", catalogueZh, {"文件(&F)", "错误：{0}", "第 {0} 点", "清除 {0}"}},
    {"es", catalogueEs, {"&Archivo", "Error: {0}", "Punto {0}", "Borrar {0}"}},
    {"fr", catalogueFr, {"&Fichier", "Erreur : {0}", "Point {0}", "Effacer {0}"}},
    {"pt", cataloguePt, {"&Arquivo", "Erro: {0}", "Ponto {0}", "Limpar {0}"}},
    {"ru", catalogueRu, {"&Файл", "Ошибка: {0}", "Точка {0}", "Очистить {0}"}},
    {"ja", catalogueJa, {"ファイル(&F)", "エラー: {0}", "{0} 点目", "{0} をクリア"}},
    {"ko", catalogueKo, {"파일(&F)", "오류: {0}", "{0} 번째 포인트", "{0} 지우기"}},
    {"de", catalogueDe, {"&Datei", "Fehler: {0}", "Punkt {0}", "{0} löschen"}},
    {"pl", cataloguePl, {"&Plik", "Błąd: {0}", "Punkt {0}", "Wyczyść {0}"}},
    {"uk", catalogueUk, {"&Файл", "Помилка: {0}", "Точка {0}", "Очистити {0}"}},
    {"nl", catalogueNl, {"&Bestand", "Fout: {0}", "Punt {0}", "{0} wissen"}},
};

// Through PrintToStringParamName this text ends the name of each test, as in
// Languages/CatalogueTest.KeepsPlaceholders/de. GoogleTest therefore needs codes that are unique
// and made of letters, digits or underscores.
void PrintTo(const Language& language, std::ostream* out) // NOLINT(readability-identifier-naming)
{
    *out << language.code.toStdString();
}

QStringList sorted(QStringList texts)
{
    texts.sort();
    return texts;
}

/// Every match of the pattern in the text, sorted, because a translation may reorder them.
QStringList matches(const QRegularExpression& pattern, const QString& text)
{
    // A list and not a set: a placeholder that stands twice in the English must stand twice in the
    // translation.
    QStringList found;
    for (const QRegularExpressionMatch& match : pattern.globalMatch(text))
        found << match.captured();
    return sorted(found);
}

// Looks in one direction only, so two catalogues have the same keys only if both orders of the
// arguments give an empty list. Sorting makes the result independent of the order in which keys()
// delivers.
QStringList keysOnlyIn(const Catalogue& catalogue, const Catalogue& other)
{
    QStringList keys = catalogue.keys();
    keys.removeIf([&](const QString& key) { return other.contains(key); });
    return sorted(keys);
}

class CatalogueTest : public testing::TestWithParam<Language>
{
protected:
    // Must stay ahead of the catalogue, which is initialised from it.
    const Language& language = GetParam();
    const Catalogue& catalogue = language.catalogue();

    // Compares the matches of the pattern in key and translation, whatever their places. "Point
    // {0}" and "{0} 点目" both give one {0} and pass.
    void expectKept(const QString& pattern) const
    {
        const QRegularExpression expression(pattern);
        // An invalid pattern would match nothing on either side, and each entry would pass
        // unchecked.
        ASSERT_TRUE(expression.isValid());
        for (const auto& [english, translation] : catalogue.asKeyValueRange())
            EXPECT_EQ(matches(expression, translation), matches(expression, english)) << qPrintable(english);
    }
};

INSTANTIATE_TEST_SUITE_P(Languages, CatalogueTest, testing::ValuesIn(kLanguages), testing::PrintToStringParamName());

TEST_P(CatalogueTest, IsTheTableOfItsLanguageAndIsBuiltOnce)
{
    QStringList translations;
    for (const QString& key : kSampleKeys)
        translations << catalogue.value(key);
    EXPECT_EQ(translations, language.samples);
    // The same address on a second call shows that the table was not built anew.
    EXPECT_EQ(&language.catalogue(), &catalogue);
}

TEST_P(CatalogueTest, KeepsPlaceholders)
{
    // The alternatives are tried from left to right: a whole {0} is one match, and only a brace
    // left over is matched alone. A translation with "{0" thus gives "{" instead of "{0}" and
    // fails.
    expectKept(R"(\{\d+\}|%\d|[{}])");
}

TEST_P(CatalogueTest, KeepsLineBreaksBlanksAndSymbols)
{
    // For "  ·  {0} bad checksum" the matches are the two blanks at the start and the two after
    // the dot. Single blanks between words are free, as word order differs.
    expectKept(R"(^\s+|\s+$| {2,}|\n)");
    expectKept("[·–Δ→°Ω∠◀▶✓×≤<>`]");
    // Three full stops and the single ellipsis character are different matches, so a translation
    // has to end in the same form as its key.
    expectKept(R"(\.\.\.$|…$)");
}

TEST_P(CatalogueTest, KeepsFiguresAndProductNames)
{
    // Names such as S21 and .s2p have to stay, as do runs of three or more digits. Shorter numbers
    // are not compared here.
    expectKept(R"(S[12][12P]|\.s[12]p|\d{3,}|\b[A-Z][a-z]+(VNA|CAL)|Quarlyn|Touchstone|DFU)");
}

TEST_P(CatalogueTest, MarksMnemonicsTheWayOfItsScript)
{
    // These scripts have no letter of their own to underline, so the English one follows in
    // brackets: "&File" gives "&F" by left(2), and "文件(&F)" ends as required.
    const bool appendsEnglishLetter = QStringList{"zh", "ja", "ko"}.contains(language.code);
    for (const auto& [english, translation] : catalogue.asKeyValueRange()) {
        SCOPED_TRACE(qPrintable(english));
        // Two Polish entries, "Pomoc" and "Zakończ", carry no mnemonic and must therefore contain
        // no ampersand.
        const bool unmarked = language.code == "pl" && (english == "&Help" || english == "&Quit");
        const bool marked = english.startsWith('&') && !unmarked;
        // Also covers keys that do not begin with an ampersand: their translations may not contain
        // one.
        EXPECT_EQ(translation.count('&'), marked ? 1 : 0);
        if (marked) {
            EXPECT_TRUE(appendsEnglishLetter ? translation.endsWith('(' + english.left(2) + ')')
                                             : translation.startsWith('&'));
        }
    }
}

TEST_P(CatalogueTest, LeavesNoEntryEmptyAndNoPhraseInEnglish)
{
    // Formulas and terms such as "Span" or "Enhanced response" may stay; three words of prose may not.
    const QRegularExpression phrase("[A-Za-z]+ [a-z]+ [a-z]+");
    for (const auto& [english, translation] : catalogue.asKeyValueRange()) {
        SCOPED_TRACE(qPrintable(english));
        EXPECT_FALSE(translation.trimmed().isEmpty());
        // Qt puts this character in place of bytes that are not valid UTF-8, so finding it means
        // that a text was damaged.
        EXPECT_FALSE(translation.contains(QChar::ReplacementCharacter));
        if (english.contains(phrase)) {
            EXPECT_NE(translation, english);
        }
    }
}

TEST_P(CatalogueTest, GivesRivalChoicesDifferentNames)
{
    // Names must differ within a group; two groups may share one.
    const QList<QStringList> rivals = {
        {"Stimulus", "Calibrate", "Display", "Markers", "Measure", "Device", "Files"},
        {"Antenna", "Filter", "Crystal", "Cable", "RLC", "Open", "Short", "Load", "Thru", "Isolation"},
        {"Device cal", "Out of cal range", "Interpolated", "Calibrated", "Cal incomplete", "Cal off", "Not calibrated"},
        {"Max", "Min", "Peak left", "Peak right", "Valley left", "Valley right", "No tracking"},
        {"To start", "To stop", "To centre", "To span", "To delay"},
        {"Reading", "Erasing", "Writing", "Verifying"},
        {"Connect", "Disconnect", "Run", "Stop", "Sweep"},
        {"Upper limit", "Lower limit", "PASS", "FAIL"},
    };
    for (const QStringList& keys : rivals) {
        QSet<QString> names;
        for (const QString& key : keys) {
            EXPECT_TRUE(catalogue.contains(key)) << qPrintable(key);
            names << catalogue.value(key);
        }
        // The set drops repeats, so two keys with the same translation leave it one short. The
        // keys are printed because the count alone does not tell which group failed.
        EXPECT_EQ(names.size(), keys.size()) << qPrintable(keys.join(", "));
    }
}

TEST(Catalogues, AllButChineseHoldTheSameKeys)
{
    // A new common key changes this number. The comparisons below carry it over to the other
    // languages in the loop, as equal keys in both directions mean equal sizes.
    EXPECT_EQ(catalogueDe().size(), 404);
    for (const Language& language : kLanguages) {
        if (language.code == "zh")
            continue;
        SCOPED_TRACE(qPrintable(language.code));
        EXPECT_EQ(keysOnlyIn(language.catalogue(), catalogueDe()), QStringList());
        EXPECT_EQ(keysOnlyIn(catalogueDe(), language.catalogue()), QStringList());
    }
}

TEST(Catalogues, ChineseLacksTwoOfTheCommonKeysAndAddsItsOwn)
{
    EXPECT_EQ(keysOnlyIn(catalogueDe(), catalogueZh()),
              QStringList({"Device calibration is only available on a MorvaVNA",
                           "MorvaVNA only: read the device-calibrated data (DATA_MODE 3)"}));
    const QStringList ownKeys = keysOnlyIn(catalogueZh(), catalogueDe());
    // Together with the two missing keys this fixes the size of the Chinese table: 404 − 2 + 167 =
    // 569.
    EXPECT_EQ(ownKeys.size(), 167);
    EXPECT_TRUE(ownKeys.contains("Single chart"));
}

TEST(Catalogues, FindTextsByTheirExactSpelling)
{
    // An empty translation marks a key that must not be found. A missing line break at the start,
    // another kind of ellipsis or a small first letter is enough for that, and value() then
    // returns an empty string.
    const struct
    {
        const Catalogue& catalogue;
        QString english;
        QString translation;
    } cases[] = {
        {catalogueZh(), "{0} · fw {1}.{2}\nhw {3} · proto {4} · max {5} pts\n{6} – {7}\nserial {8} · {9}",
         "{0} · 固件 {1}.{2}\n硬件 {3} · 协议 {4} · 最多 {5} 点\n{6} – {7}\n序列号 {8} · {9}"},
        {catalogueZh(), "\nlast sweep {0} ms", "\n上次扫描 {0} ms"},
        {catalogueZh(), "last sweep {0} ms", {}},
        {catalogueZh(), "  ·  {0} bad checksum", "  ·  校验错 {0}"},
        {catalogueZh(), "Reading P{0} {1}...", "正在读取端口 {0} 的 {1}..."},
        {catalogueZh(), "Reading P{0} {1}…", {}},
        {catalogueZh(), "Could not write %1.", "无法写入 %1。"},
        {catalogueZh(), "Build {0}", "构建 {0}"},
        {catalogueZh(), "Single chart", "单图"},
        {catalogueZh(), "Δ ref", "Δ 参考"},
        {catalogueZh(), "Calibration", "校准"},
        {catalogueZh(), "calibration", {}},
        {catalogueDe(), "Simulator  ·  synthetic DUT", "Simulator  ·  synthetischer Prüfling"},
        {catalogueFr(), "Stimulus", "Stimulus"},
        {cataloguePl(), "&Help", "Pomoc"},
        {cataloguePl(), "&Quit", "Zakończ"},
    };
    for (const auto& [catalogue, english, translation] : cases)
        EXPECT_EQ(catalogue.value(english), translation) << qPrintable(english);
}

TEST(BuildCatalogue, DecodesUtf8AndKeepsTheLaterOfTwoRows)
{
    const CatalogueEntry entries[] = {{"Span", "first"}, {"Δ ref", "Δ 参考"}, {"Span", "second"}};
    // The expected text is given by code points, so a fault in decoding cannot garble both sides
    // alike. "Span" stands twice in the rows, and the second one wins.
    const Catalogue expected = {{"Span", "second"},
                                {QStringLiteral("\u0394 ref"), QStringLiteral("\u0394 \u53c2\u8003")}};
    EXPECT_EQ(buildCatalogue(entries), expected);
}

} // namespace
