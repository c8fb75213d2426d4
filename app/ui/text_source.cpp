/*
 * Remembers where a text came from beside the text itself: in dynamic properties of an object, or
 * in item data of a combo box. applyText() and applyItemText() store the source and then update
 * what is shown, while textSource() and itemSource() read it back and give empty fields where
 * nothing was stored.
 */
#include "app/ui/text_source.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>

namespace {

struct PropertyNames
{
    const char* shown;
    const char* english;
    const char* args;
    const char* applied;
};

const PropertyNames& propertiesOf(TextKind kind)
{
    // Indexed by the value of TextKind, so the rows must keep the order of that enum: Title is 2
    // and picks "windowTitle".
    static constexpr PropertyNames kNames[] = {
        {"text", "enText", "textArgs", "appliedText"},
        {"toolTip", "enTip", "tipArgs", "appliedTip"},
        {"windowTitle", "enTitle", "titleArgs", "appliedTitle"},
        {"placeholderText", "enPlaceholder", "placeholderArgs", "appliedPlaceholder"},
    };
    return kNames[static_cast<int>(kind)];
}

// Kept with the item, so that adding or removing its neighbours loses nothing.
constexpr int kItemSourceRole = Qt::UserRole + 100;

// Buttons and actions read '&' as the mark of a shortcut key, which matters in prepareLiteral().
bool showsMnemonics(const QObject* object)
{
    return qobject_cast<const QAbstractButton*>(object) || qobject_cast<const QAction*>(object);
}

/// Fields have a "text" too, but that one is the user's.
bool hasText(const QObject* object, TextKind kind)
{
    return kind != TextKind::Text || showsMnemonics(object) || qobject_cast<const QLabel*>(object);
}

} // namespace

QString shownText(const QObject* object, TextKind kind)
{
    return hasText(object, kind) ? object->property(propertiesOf(kind).shown).toString() : QString();
}

TextSource textSource(const QObject* object, TextKind kind)
{
    const PropertyNames& names = propertiesOf(kind);
    return {object->property(names.english).toString(), object->property(names.args).toStringList(),
            object->property(names.applied).toString()};
}

TextSource itemSource(const QComboBox* combo, int index)
{
    return combo->itemData(index, kItemSourceRole).value<TextSource>();
}

void applyText(QObject* object, TextKind kind, const TextSource& source)
{
    const PropertyNames& names = propertiesOf(kind);
    object->setProperty(names.english, source.english);
    object->setProperty(names.args, source.args);
    object->setProperty(names.applied, source.applied);
    // Without the hasText() check, a field's typed content would be overwritten. The source is
    // stored even then, and an unchanged text is not set again.
    if (hasText(object, kind) && shownText(object, kind) != source.applied)
        object->setProperty(names.shown, source.applied);
}

void applyItemText(QComboBox* combo, int index, const TextSource& source)
{
    if (itemSource(combo, index) != source)
        combo->setItemData(index, QVariant::fromValue(source), kItemSourceRole);
    if (combo->itemText(index) != source.applied)
        combo->setItemText(index, source.applied);
}

// For a button, "A & B" becomes "A && B", which Qt draws as "A & B". A label keeps its text as it
// is and gets the plain format, so that "<b>" appears as typed.
QString prepareLiteral(QObject* object, QString text)
{
    if (auto* label = qobject_cast<QLabel*>(object))
        label->setTextFormat(Qt::PlainText);
    else if (showsMnemonics(object))
        text.replace('&', "&&");
    return text;
}
