#pragma once

#include "app/ui/theme.h"
#include "core/settings/settings_owner.h"

#include <QObject>

class QComboBox;

/// The user's choice of language and theme, and the combo boxes that offer them.
class Appearance : public QObject, public SettingsOwner
{
    Q_OBJECT

public:
    /// `lang` is the stored choice that the program started with.
    explicit Appearance(const QString& lang, QObject* parent = nullptr);

    /// "auto" or a language code.
    QString lang() const { return lang_; }

    void setUiLanguage(const QString& code);
    void setUiThemeChoice(Theme theme);

    /// A new combo box that shows the choice and changes it.
    QComboBox* makeLanguageCombo();
    QComboBox* makeThemeCombo();

    void collectSettings(Settings& settings) const override;
    void applySettings(const Settings& settings) override;

signals:
    /// The user has picked a language, which is to be stored. `languageChanged` follows.
    void languageChosen(const QString& lang);
    /// The choice or the language in force is another one, by the user's choice or from a settings record.
    void languageChanged();
    void themeChanged(Theme theme);

private:
    QString lang_;
};
