/*
 * Looks English texts up in the catalogue of the current language and remembers the English beside
 * what is shown, so that the text can be translated again later. The setters build a `TextSource`
 * from the English, its arguments and the text as applied, and store it with the text.
 * `retranslateWidgets` walks a widget tree, lets `sourceOf` decide whether the remembered English
 * still holds, and applies the result anew. Hooks run last, so that composed texts replace what
 * the walk has just put there.
 */
#include "app/ui/translate.h"

#include "app/translations/catalogue.h"
#include "app/ui/literal_text.h"
#include "app/ui/text_source.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>

#include <algorithm>
#include <array>
#include <optional>

namespace {

// Header items keep their English in this item role instead of in a `TextSource`.
constexpr int kHeaderEnglishRole = Qt::UserRole + 1;
constexpr char kHookName[] = "retranslateHook";

/// Lives below its owner, where `retranslateWidgets` finds it by name.
struct RetranslateHook : QObject
{
    using QObject::QObject;
    std::function<void()> refresh;
};

const Catalogue& catalogueFor(int id)
{
    // The position is the language id less one: 1 gives `catalogueZh` and 11 `catalogueNl`. Any
    // other id, such as 0 or 12, gets the empty catalogue, which leaves texts in English.
    // Reordering the array would swap languages.
    static constexpr std::array kAfterEnglish{catalogueZh, catalogueEs, catalogueFr, cataloguePt,
                                              catalogueRu, catalogueJa, catalogueKo, catalogueDe,
                                              cataloguePl, catalogueUk, catalogueNl};
    static const Catalogue none;
    return id >= 1 && id <= std::ssize(kAfterEnglish) ? kAfterEnglish[id - 1]() : none;
}

/// The number of a placeholder "{n}", written as a plain decimal without leading zeros.
std::optional<qsizetype> placeholderIndex(QStringView digits)
{
    // Nine digits stay below 2^31, so the number fits `qsizetype` on 32-bit platforms too.
    constexpr qsizetype kMaxDigits = 9;
    const bool plain = !digits.isEmpty() && digits.size() <= kMaxDigits && (digits.size() == 1 || digits[0] != u'0') &&
                       std::ranges::all_of(digits, [](QChar c) { return c >= u'0' && c <= u'9'; });
    return plain ? std::optional<qsizetype>(digits.toLongLong()) : std::nullopt;
}

// Removes each ampersand, doubled ones included, so "R&&D" becomes "RD".
QString withoutMnemonics(QString text)
{
    return text.remove('&');
}

/// The source with `applied` in the current language.
TextSource rendered(QObject* object, TextKind kind, const QString& english, const QStringList& args)
{
    // Only the copy is prepared for display. The returned source keeps the raw arguments, so a
    // later change of language prepares them afresh and not twice.
    QStringList shownArgs = args;
    if (kind == TextKind::Text) {
        for (QString& arg : shownArgs)
            arg = prepareLiteral(object, arg);
    }
    const QString text = translateArgs(english, shownArgs);
    // A tool tip with arguments goes through `literalMarkup` as a whole, after filling, while for
    // `Text` each argument is prepared by itself.
    return {english, args, kind == TextKind::ToolTip && !args.isEmpty() ? literalMarkup(text) : text};
}

/// The source of what is shown now: the remembered one, unless somebody has set another text since.
TextSource sourceOf(const QString& shown, const TextSource& remembered)
{
    // With "Close" remembered and "Schließen" applied, either of the two on show keeps the source
    // and its arguments. If other code has set "Stop" meanwhile, that becomes the new English and
    // the old arguments are dropped.
    const bool stillOurs = shown == remembered.applied || shown == remembered.english;
    return stillOurs ? remembered : TextSource{shown, {}, {}};
}

void setTranslated(QObject* object, TextKind kind, const QString& english, const QStringList& args)
{
    if (object)
        applyText(object, kind, rendered(object, kind, english, args));
}

void retranslateText(QObject* object, TextKind kind)
{
    const QString shown = shownText(object, kind);
    // A text that was cleared stays empty, even if an English one is still remembered.
    if (shown.isEmpty())
        return;
    const TextSource source = sourceOf(shown, textSource(object, kind));
    if (!source.english.isEmpty())
        setTranslated(object, kind, source.english, source.args);
}

void retranslateCombo(QComboBox* combo)
{
    if (combo->property("noTranslate").toBool())
        return;
    for (int i = 0; i < combo->count(); ++i) {
        const TextSource source = sourceOf(combo->itemText(i), itemSource(combo, i));
        // Item arguments are filled in as they are, without the `prepareLiteral` step that
        // `rendered` takes for widget texts.
        if (!source.english.isEmpty())
            applyItemText(combo, i, {source.english, source.args, translateArgs(source.english, source.args)});
    }
}

void retranslateHeader(QTableWidget* table)
{
    for (int column = 0; column < table->columnCount(); ++column) {
        QTableWidgetItem* item = table->horizontalHeaderItem(column);
        if (!item)
            continue;
        const QString shown = withoutMnemonics(item->text());
        // The first pass takes the shown heading as the English. Later passes translate from the
        // stored one, as the heading may by then be in another language.
        if (item->data(kHeaderEnglishRole).toString().isEmpty())
            item->setData(kHeaderEnglishRole, shown);
        const QString translated = translate(item->data(kHeaderEnglishRole).toString());
        if (translated != shown)
            item->setText(translated);
    }
}

void retranslateWidget(QWidget* widget)
{
    for (const TextKind kind : {TextKind::Text, TextKind::ToolTip, TextKind::Title, TextKind::Placeholder})
        retranslateText(widget, kind);
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        retranslateCombo(combo);
    else if (auto* table = qobject_cast<QTableWidget*>(widget))
        retranslateHeader(table);
}

void runHooks(const QWidget* root)
{
    // A hook may rebuild widgets and so delete the hooks below them.
    QList<QPointer<RetranslateHook>> hooks;
    // The search is by name and plain `QObject`, because `RetranslateHook` has no `Q_OBJECT` and
    // cannot be found by its type. The cast therefore relies on `kHookName` being given to no
    // other kind of object.
    for (QObject* hook : root->findChildren<QObject*>(kHookName))
        hooks.append(static_cast<RetranslateHook*>(hook));
    for (const QPointer<RetranslateHook>& hook : hooks) {
        if (hook)
            hook->refresh();
    }
}

} // namespace

QString translate(const QString& english)
{
    const Catalogue& catalogue = catalogueFor(currentLanguage());
    auto entry = catalogue.constFind(english);
    // The exact text is tried first, so an entry with its own mnemonic wins. Otherwise "&Open"
    // falls back to the entry for "Open".
    if (entry == catalogue.cend() && english.contains('&'))
        entry = catalogue.constFind(withoutMnemonics(english));
    return entry == catalogue.cend() ? english : *entry;
}

QString translateArgs(const QString& english, const QStringList& args)
{
    const QString text = translate(english);
    QString filled;
    filled.reserve(text.size());
    qsizetype copied = 0;
    // One pass over the translated text: "{0} of {1}" with "3" and "7" gives "3 of 7". Inserted
    // arguments are not scanned again, so braces inside them stay as they are. `copied` marks how
    // far the text has already gone into `filled`.
    for (qsizetype open = text.indexOf(u'{'); open >= 0; open = text.indexOf(u'{', open + 1)) {
        const qsizetype close = text.indexOf(u'}', open + 1);
        if (close < 0)
            break;
        const std::optional<qsizetype> index = placeholderIndex(QStringView(text).sliced(open + 1, close - open - 1));
        // An unknown placeholder stays in the text, and the search resumes just behind its opening
        // brace. In "{a {0}" the first brace fails, but "{0}" is still found and filled.
        if (!index || *index >= args.size())
            continue;
        filled += QStringView(text).sliced(copied, open - copied);
        filled += args[*index];
        copied = close + 1;
        open = close;
    }
    filled += QStringView(text).sliced(copied);
    return filled;
}

void setTranslatedText(QObject* target, const QString& english, const QStringList& args)
{
    setTranslated(target, TextKind::Text, english, args);
}

void setMarkedText(QObject* target, const QString& english, const QString& mark)
{
    // The mark is part of the applied text only. `sourceOf` thus still recognises the marked text
    // as ours, and `englishText` returns it without the mark.
    applyText(target, TextKind::Text, {english, {}, translate(english) + mark});
}

void setTranslatedToolTip(QWidget* widget, const QString& english, const QStringList& args)
{
    setTranslated(widget, TextKind::ToolTip, english, args);
}

void setTranslatedTitle(QWidget* window, const QString& english, const QStringList& args)
{
    setTranslated(window, TextKind::Title, english, args);
}

void setTranslatedPlaceholder(QLineEdit* edit, const QString& english)
{
    setTranslated(edit, TextKind::Placeholder, english, {});
}

void addTranslatedItem(QComboBox* combo, const QString& english, const QVariant& data, const QStringList& args)
{
    const QString text = translateArgs(english, args);
    combo->addItem(text, data);
    // The source is attached by index, so the item has to exist first.
    applyItemText(combo, combo->count() - 1, {english, args, text});
}

QString englishText(const QObject* target)
{
    return sourceOf(shownText(target, TextKind::Text), textSource(target, TextKind::Text)).english;
}

void onRetranslate(QWidget* owner, std::function<void()> refresh)
{
    // The hook is a child of `owner` and is deleted with it. One owner may have several. `refresh`
    // is not called here, so the caller composes the first text itself.
    auto* hook = new RetranslateHook(owner);
    hook->setObjectName(kHookName);
    hook->refresh = std::move(refresh);
}

void retranslateWidgets(QWidget* root)
{
    if (!root)
        return;
    for (QWidget* widget : root->findChildren<QWidget*>())
        retranslateWidget(widget);
    // `findChildren` does not return `root` itself, so it is handled separately.
    retranslateWidget(root);
    for (QAction* action : root->findChildren<QAction*>())
        retranslateText(action, TextKind::Text);
    runHooks(root);
}
