#pragma once

// The interface languages and the process-wide choice among them. UI thread only.

#include <QList>
#include <QString>
#include <QStringList>

struct LanguageInfo
{
    int id = 0;
    QString code;
    QString nativeName;
};

inline constexpr int kEnglish = 0;

/// The twelve languages in the order of their ids.
const QList<LanguageInfo>& languageTable();
QStringList languageNativeNames();

int currentLanguage();

/// Changes no widget: follow it with `retranslateWidgets`. An unknown id translates nothing.
void setLanguage(int id);

/// "en" for an unknown id.
QString languageCode(int id);

/// Reads "de", "pt-BR" or "zh_TW"; English when nothing matches.
int languageFromCode(const QString& code);

/// The first of these locale names whose language we speak, English included; else English.
int preferredLanguage(const QStringList& localeNames);

/// The language that the desktop asks for.
int systemLanguage();

/// The language meant by a stored choice, which is "auto" or a code.
int languageFromSetting(const QString& setting);
