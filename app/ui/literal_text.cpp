/*
 * Passes foreign text on with the first two of three fields empty, so that only the third carries
 * it.
 */
#include "app/ui/literal_text.h"

#include "app/ui/text_source.h"

#include <QComboBox>
#include <QTextDocument>

void setLiteralText(QObject* target, const QString& text)
{
    if (target)
        applyText(target, TextKind::Text, {{}, {}, prepareLiteral(target, text)});
}

void setLiteralToolTip(QWidget* widget, const QString& text)
{
    applyText(widget, TextKind::ToolTip, {{}, {}, literalMarkup(text)});
}

void addLiteralItem(QComboBox* combo, const QString& text, const QVariant& data)
{
    combo->addItem(text, data);
    applyItemText(combo, combo->count() - 1, {{}, {}, text});
}

QString literalMarkup(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    // Escaping keeps the tags visible, and pre keeps line breaks and runs of spaces.
    return "<p style=\"white-space:pre\">" + text.toHtmlEscaped() + "</p>";
}
