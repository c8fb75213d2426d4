/*
 * Mirrors the text of an `Analysis` in a read-only box, and has it worked out again when the
 * language changes.
 */
#include "app/views/analysis_view.h"

#include "app/ui/translate.h"
#include "app/views/analysis.h"

#include <QScrollBar>

AnalysisView::AnalysisView(Analysis& analysis, QWidget* parent)
    : QPlainTextEdit(analysis.text(), parent)
{
    setObjectName("measureView");
    setReadOnly(true);
    setFrameShape(NoFrame);
    connect(&analysis, &Analysis::textChanged, this, [this, &analysis] {
        // Replacing the text sends the view back to the top.
        const int scrolled = verticalScrollBar()->value();
        setPlainText(analysis.text());
        verticalScrollBar()->setValue(scrolled);
    });
    onRetranslate(this, [&analysis] { analysis.refreshAnalysis(); });
}
