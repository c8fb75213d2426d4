#pragma once

// Shows the interface in the current language. The English text is the key, and widgets remember theirs, so that they
// can follow a change of language. For names and other outside text see literal_text.h. UI thread only.

#include "app/ui/language.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QComboBox;
class QLineEdit;
class QObject;
class QWidget;

/// The text in the current language, or as it is when the catalogue lacks it.
QString translate(const QString& english);

/// Translates, then fills "{0}", "{1}" … with the arguments, which are not translated.
QString translateArgs(const QString& english, const QStringList& args);

/// Gives a label, button or action a text that follows the language. Arguments are kept and shown literally.
void setTranslatedText(QObject* target, const QString& english, const QStringList& args = {});

/// The same, followed by a mark that is no part of the English text. A change of language drops the mark, so set it
/// again through `onRetranslate`.
void setMarkedText(QObject* target, const QString& english, const QString& mark);

/// `setTranslatedText` for a tool tip.
void setTranslatedToolTip(QWidget* widget, const QString& english, const QStringList& args = {});

/// The same for a window title.
void setTranslatedTitle(QWidget* window, const QString& english, const QStringList& args = {});

/// The same for the grey text of an empty field.
void setTranslatedPlaceholder(QLineEdit* edit, const QString& english);

/// The same for a new last item of a combo box.
void addTranslatedItem(QComboBox* combo, const QString& english, const QVariant& data = {},
                       const QStringList& args = {});

/// The English behind the text of a label, button or action. Look widgets up by this, never by what they show.
QString englishText(const QObject* target);

/// Calls `refresh` whenever `retranslateWidgets` reaches `owner`: for texts composed of several translated pieces.
void onRetranslate(QWidget* owner, std::function<void()> refresh);

/// Brings `root` and everything below it into the current language: buttons, labels, combo items, table headers, tool
/// tips, placeholders, window titles and actions. A text that was set directly is taken to be English. A combo box
/// whose property "noTranslate" is true keeps its items.
void retranslateWidgets(QWidget* root);
