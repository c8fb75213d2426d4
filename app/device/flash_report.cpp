/*
 * Builds the parts that firmware windows share: a body layout, an instruction label, a report
 * block and the file prompt. A window takes its body from makeFlashWindowBody and fills it, and
 * FlashReport::addTo then appends the progress bar, status line and log below what is already
 * there. The widgets are created without a parent; the layout gives them one as soon as it belongs
 * to a window.
 */
#include "app/device/flash_report.h"

#include "app/ui/controls.h"
#include "app/ui/prompts.h"
#include "app/ui/translate.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

/// Makes its window tall enough for word-wrapped texts, which Qt counts as one line in a window's minimum size.
class WrapAwareLayout : public QVBoxLayout
{
public:
    using QVBoxLayout::QVBoxLayout;

    QSize minimumSize() const override
    {
        // A hint stops at its own maximum width, however wide the window is.
        constexpr int kNarrowestHintWidth = 400;
        const QSize size = QVBoxLayout::minimumSize();
        // The width 0 leaves the layout's own minimum width alone, because expandedTo takes the
        // larger value of each dimension. For a minimum width of 560 the height is computed at
        // 400, where the texts wrap into more lines.
        return size.expandedTo({0, minimumHeightForWidth(qMin(size.width(), kNarrowestHintWidth))});
    }
};

} // namespace

FlashReport FlashReport::addTo(QVBoxLayout* layout)
{
    const FlashReport report{new QProgressBar, makeReportLabel(LabelStyle::Dim), new QPlainTextEdit};
    report.progressBar->setRange(0, 100);
    report.progressBar->setMinimumHeight(16);
    report.logView->setReadOnly(true);

    layout->addWidget(report.progressBar);
    layout->addWidget(report.statusLabel);
    layout->addWidget(report.logView, 1);
    return report;
}

QVBoxLayout* makeFlashWindowBody(QWidget* window)
{
    auto* outer = new WrapAwareLayout(window);
    outer->setContentsMargins({});
    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 8, 10, 10);
    body->setSpacing(6);
    outer->addLayout(body);
    return body;
}

QLabel* makeFlashHint(const QString& english, int maxWidth)
{
    QLabel* hint = makeLabel(english, LabelStyle::Note);
    hint->setMaximumWidth(maxWidth);
    // With a font height of 16 this reserves 38 pixels.
    hint->setMinimumHeight(2 * hint->fontMetrics().height() + 6);
    return hint;
}

QString chooseFirmwareFile(QWidget* window, const QString& filter)
{
    return prompts().openFile(window, translate("Choose firmware"), filter);
}
