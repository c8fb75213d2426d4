#pragma once

// The one way to show text that is not ours: names of files, devices and slots, and error texts. Qt would take
// "<img src=…>" in it for markup and "&" for a mnemonic, and a language change would translate a slot named "Open".
// Message boxes (prompts.h) and the arguments of translated texts (translate.h) are literal already.

#include <QString>
#include <QVariant>

class QComboBox;
class QObject;
class QWidget;

/// Shows `text` on a label, button or action exactly as it is, and keeps it from being translated.
void setLiteralText(QObject* target, const QString& text);

/// The same for a tool tip.
void setLiteralToolTip(QWidget* widget, const QString& text);

/// The same for a new last item of a combo box.
void addLiteralItem(QComboBox* combo, const QString& text, const QVariant& data = {});

/// What to hand Qt so that `text` appears as it is where markup cannot be switched off, as in an item's tool tip.
QString literalMarkup(const QString& text);
