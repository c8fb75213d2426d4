/*
 * Keeps the language choice in lang_, hands the theme choice to the theme functions, and builds
 * combo boxes that follow both. A pick goes through a setter, whose signal makes the combos made
 * here reselect their item, with signals blocked so that this does not count as another pick.
 * Settings records come in through applySettings, which emits languageChanged but not
 * languageChosen.
 */
#include "app/ui/appearance.h"

#include "app/ui/language.h"
#include "app/ui/literal_text.h"
#include "app/ui/theme.h"
#include "app/ui/translate.h"
#include "core/base/log.h"
#include "core/settings/settings.h"

#include <QComboBox>

namespace {

constexpr char kAutoLanguage[] = "auto";

void selectQuietly(QComboBox* combo, const QString& code)
{
    const QSignalBlocker blocker(combo);
    // A code that the combo does not offer leaves the selection as it is.
    if (const int index = combo->findData(code); index >= 0)
        combo->setCurrentIndex(index);
}

} // namespace

Appearance::Appearance(const QString& lang, QObject* parent)
    : QObject(parent)
    , lang_(lang)
{
}

void Appearance::setUiLanguage(const QString& code)
{
    // An empty code is what a combo without a current item yields.
    if (code.isEmpty() || code == lang_)
        return;
    lang_ = code;
    setLanguage(languageFromSetting(code));
    emit languageChosen(lang_);
    emit languageChanged();
    logMessage(LogLevel::Info, "Language: " + languageCode(currentLanguage()));
}

void Appearance::setUiThemeChoice(Theme theme)
{
    setThemeMode(theme);
    emit themeChanged(theme);
}

QComboBox* Appearance::makeLanguageCombo()
{
    auto* combo = new QComboBox;
    addTranslatedItem(combo, "Auto", kAutoLanguage);
    for (const LanguageInfo& language : languageTable())
        addLiteralItem(combo, language.nativeName, language.code);

    // Unless the choice is "auto", the language in force is shown rather than lang_, which the
    // constructor takes over unchecked.
    const auto showChoice = [this, combo] {
        selectQuietly(combo, lang_ == kAutoLanguage ? lang_ : languageCode(currentLanguage()));
    };
    showChoice();
    // With the combo as context, the connection ends when the combo is destroyed.
    connect(this, &Appearance::languageChanged, combo, showChoice);
    connect(combo, &QComboBox::currentIndexChanged, this,
            [this, combo] { setUiLanguage(combo->currentData().toString()); });
    return combo;
}

QComboBox* Appearance::makeThemeCombo()
{
    auto* combo = new QComboBox;
    for (const Theme theme : {Theme::Auto, Theme::Light, Theme::Dark})
        addTranslatedItem(combo, themeDisplayName(theme), themeCode(theme));

    const auto showChoice = [combo] { selectQuietly(combo, themeCode(themeMode())); };
    showChoice();
    connect(this, &Appearance::themeChanged, combo, showChoice);
    connect(combo, &QComboBox::currentIndexChanged, this,
            [this, combo] { setUiThemeChoice(themeFromCode(combo->currentData().toString())); });
    return combo;
}

void Appearance::collectSettings(Settings& settings) const
{
    settings.lang = lang_.isEmpty() ? kAutoLanguage : lang_;
}

void Appearance::applySettings(const Settings& settings)
{
    const bool automatic = settings.lang.isEmpty() || settings.lang == kAutoLanguage;
    const int language = automatic ? systemLanguage() : languageFromCode(settings.lang);
    const QString lang = automatic ? kAutoLanguage : languageCode(language);
    // Both are compared, because the choice can stay "auto" while the system language differs from
    // the one in force.
    if (lang == lang_ && language == currentLanguage())
        return;
    lang_ = lang;
    setLanguage(language);
    emit languageChanged();
}
