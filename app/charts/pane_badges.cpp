/*
 * Keeps two labels floating over a pane. The event filter moves the chart number whenever the pane
 * is resized, while the verdict stays centred on the point last given to setVerdictCentre().
 * restyle() rebuilds styles, verdict text, size and visibility from verdict_ and the current
 * theme, so it can be called at any time.
 */
#include "app/charts/pane_badges.h"

#include "app/ui/literal_text.h"
#include "app/ui/theme.h"
#include "app/ui/translate.h"

#include <QLabel>
#include <QResizeEvent>

namespace {

constexpr QSize kNumberBadgeInset(8, 6);

QString rgba(const QColor& color, int alpha)
{
    return QString("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

QString numberBadgeStyle()
{
    const ThemePalette& palette = themePalette();
    return QString("background:%1; border:none; border-radius:3px; padding:0px; margin:0px; color:%2; font-size:11px; "
                   "font-weight:700;")
        .arg(rgba(palette.badgeBg, palette.badgeBg.alpha()), palette.textDim.name());
}

QString limitBadgeStyle(bool pass)
{
    const ThemePalette& palette = themePalette();
    return QString("background:%1; border-radius:6px; padding:2px 10px; font-size:26px; font-weight:800; "
                   "letter-spacing:1px; color:%2;")
        .arg(rgba(palette.legendBg, 235), (pass ? palette.good : palette.bad).name());
}

QLabel* makeBadge(const QString& name, QWidget* pane)
{
    auto* badge = new QLabel(pane);
    badge->setObjectName(name);
    badge->setAlignment(Qt::AlignCenter);
    // Clicks on a badge go to the pane beneath it.
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    return badge;
}

void setStyleIfChanged(QLabel* badge, const QString& style)
{
    if (badge->styleSheet() != style)
        badge->setStyleSheet(style);
}

} // namespace

PaneBadges::PaneBadges(QWidget* pane)
    : QObject(pane)
    , numberBadge_(makeBadge("chartNo", pane))
    , limitBadge_(makeBadge("limitBadge", pane))
{
    restyle();
    setLiteralText(numberBadge_, "C");
    // The style sheet's font takes effect only on polishing, so restyle() and this call must come
    // before the measuring, or the default font would be measured.
    numberBadge_->ensurePolished();
    const QFontMetrics metrics = numberBadge_->fontMetrics();
    // The size is fixed for a one-digit number, so setChartNumber() need not move the badge.
    numberBadge_->setFixedSize(metrics.horizontalAdvance("C8"), metrics.height());
    pane->installEventFilter(this);
}

void PaneBadges::setChartNumber(int number)
{
    setLiteralText(numberBadge_, QString("C%1").arg(number));
}

void PaneBadges::setVerdict(const std::optional<LimitTestResult>& verdict)
{
    if (verdict == verdict_)
        return;
    verdict_ = verdict;
    restyle();
}

void PaneBadges::setVerdictCentre(QPoint centre)
{
    verdictCentre_ = centre;
    limitBadge_->move(centre - QPoint(limitBadge_->width() / 2, limitBadge_->height() / 2));
}

void PaneBadges::restyle()
{
    const LimitTestResult verdict = verdict_.value_or(LimitTestResult());
    setStyleIfChanged(numberBadge_, numberBadgeStyle());
    setStyleIfChanged(limitBadge_, limitBadgeStyle(verdict.pass));
    // The + binds tighter than ?:, so the count follows FAIL only: three failures give "FAIL · 3",
    // a pass just "PASS".
    setLiteralText(limitBadge_,
                   verdict.pass ? translate("PASS") : translate("FAIL") + QString(" · %1").arg(verdict.failures));
    // Must come before the centring, which uses the new width and height: a 120 by 40 badge
    // centred on (200, 100) goes to (140, 80).
    limitBadge_->adjustSize();
    setVerdictCentre(verdictCentre_);
    limitBadge_->setVisible(verdict_.has_value());
}

bool PaneBadges::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        // In a pane of 400 by 300, a badge of 16 by 14 goes to (376, 280).
        const QSize corner = static_cast<QResizeEvent*>(event)->size() - numberBadge_->size() - kNumberBadgeInset;
        numberBadge_->move(corner.width(), corner.height());
    }
    // The pane still has to handle its own resize.
    return false;
}
