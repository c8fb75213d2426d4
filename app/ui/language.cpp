/*
 * Keeps the chosen language id in one variable and maps codes, locale names and settings to ids.
 * The lookups from text go through findLanguage, and its callers turn a miss into English, which
 * lets preferredLanguage try the next name first.
 */
#include "app/ui/language.h"

#include <QLocale>

#include <optional>

namespace {

int currentId = kEnglish;

std::optional<int> findLanguage(const QString& localeName)
{
    // "zh_TW" becomes "zh-tw" and then "zh", so region and script play no part.
    const QString code = localeName.trimmed().toLower().replace('_', '-').section('-', 0, 0);
    for (const LanguageInfo& language : languageTable()) {
        if (language.code == code)
            return language.id;
    }
    return std::nullopt;
}

} // namespace

const QList<LanguageInfo>& languageTable()
{
    // An id must equal its position here, because languageCode uses it as an index.
    static const QList<LanguageInfo> table{
        {0, "en", "English"},   {1, "zh", "中文"},    {2, "es", "Español"},     {3, "fr", "Français"},
        {4, "pt", "Português"}, {5, "ru", "Русский"}, {6, "ja", "日本語"},      {7, "ko", "한국어"},
        {8, "de", "Deutsch"},   {9, "pl", "Polski"},  {10, "uk", "Українська"}, {11, "nl", "Nederlands"},
    };
    return table;
}

QStringList languageNativeNames()
{
    QStringList names;
    for (const LanguageInfo& language : languageTable())
        names.append(language.nativeName);
    return names;
}

int currentLanguage()
{
    return currentId;
}

void setLanguage(int id)
{
    currentId = id;
}

QString languageCode(int id)
{
    return languageTable().value(id, languageTable().at(kEnglish)).code;
}

int languageFromCode(const QString& code)
{
    return findLanguage(code).value_or(kEnglish);
}

int preferredLanguage(const QStringList& localeNames)
{
    for (const QString& name : localeNames) {
        // A miss is skipped: for "sv-SE", "de-DE" the result is 8.
        if (const std::optional<int> id = findLanguage(name))
            return *id;
    }
    return kEnglish;
}

int systemLanguage()
{
    const QLocale locale = QLocale::system();
    const QStringList wanted = locale.uiLanguages();
    // The plain locale name serves only when the system lists no interface languages.
    return wanted.isEmpty() ? languageFromCode(locale.name()) : preferredLanguage(wanted);
}

int languageFromSetting(const QString& setting)
{
    return setting == "auto" ? systemLanguage() : languageFromCode(setting);
}
