#pragma once

// How widgets remember where their texts came from. Shared by translate.cpp and literal_text.cpp only.

#include <QString>
#include <QStringList>

class QComboBox;
class QObject;

/// The origin of one text on the screen. A literal text has no English.
struct TextSource
{
    QString english;
    QStringList args;
    QString applied; ///< what we last put there; anything else was set directly since

    bool operator==(const TextSource&) const = default;
};

/// The texts that one object can have.
enum class TextKind { Text, ToolTip, Title, Placeholder };

/// Empty where the object has no such text.
QString shownText(const QObject* object, TextKind kind);

TextSource textSource(const QObject* object, TextKind kind);
TextSource itemSource(const QComboBox* combo, int index);

/// Shows `source.applied` and remembers the source.
void applyText(QObject* object, TextKind kind, const TextSource& source);
void applyItemText(QComboBox* combo, int index, const TextSource& source);

/// Outside text in the form in which the label, button or action shows it unchanged. Switches a label's markup off.
QString prepareLiteral(QObject* object, QString text);
