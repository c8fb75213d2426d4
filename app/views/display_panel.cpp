/*
 * Builds the Display panel from small makers and section widgets. The controls made here work in
 * both directions: a sync function copies the state into the control, and the control's own signal
 * calls the setter of the grid or the options. The panel keeps no state itself, so the grid and
 * the options remain the one source of what is shown.
 */
#include "app/views/display_panel.h"

#include "app/ui/literal_text.h"
#include "app/ui/named.h"
#include "app/ui/translate.h"
#include "app/views/chart_grid.h"
#include "app/views/chart_layouts.h"
#include "app/views/display_options.h"
#include "app/views/memory_section.h"
#include "app/views/reference_section.h"
#include "app/views/scale_section.h"
#include "app/views/time_domain_section.h"
#include "app/views/trace_row.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>

namespace {

constexpr QSize kLayoutIconSize(26, 20);
constexpr QColor kLayoutIconOutline(0xc8, 0xc8, 0xce);
constexpr QColor kLayoutIconFill(0x2c, 0x2c, 0x33);

QIcon layoutIcon(const ChartLayoutInfo& layout)
{
    // Stretches the 22 by 16 plan to the 26 by 20 icon, so the two directions scale slightly
    // differently.
    const QTransform toIcon = QTransform::fromScale(kLayoutIconSize.width() / kLayoutPlanSize.width(),
                                                    kLayoutIconSize.height() / kLayoutPlanSize.height());
    QPixmap pixmap(kLayoutIconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(kLayoutIconOutline);
    painter.setBrush(kLayoutIconFill);
    for (const QRectF& rect : layout.planRects())
        painter.drawRect(toIcon.mapRect(rect));
    // The painter has to let go of the pixmap before it is made into an icon.
    painter.end();
    return pixmap;
}

QComboBox* makeLayoutCombo(ChartGrid& charts)
{
    QComboBox* combo = named("layoutCombo", makeCombo());
    combo->setIconSize(kLayoutIconSize);
    for (const ChartLayoutInfo& layout : chartLayouts()) {
        // The count before adding is the index of the new item, which equals the layout id. That
        // is why currentIndexChanged can feed setDisplayLayout directly.
        const int id = combo->count();
        addTranslatedItem(combo, layout.name, id);
        combo->setItemIcon(id, layoutIcon(layout));
    }
    const auto sync = [combo, &charts] { setQuietly(combo, charts.displayLayout()); };
    sync();
    // panesRebuilt also follows loaded settings, whereas layoutChanged is sent by setDisplayLayout
    // alone. With the combo as context, the connection ends when the combo goes.
    QObject::connect(&charts, &ChartGrid::panesRebuilt, combo, sync);
    QObject::connect(combo, &QComboBox::currentIndexChanged, &charts, &ChartGrid::setDisplayLayout);
    return combo;
}

QCheckBox* makeLogXCheck(DisplayOptions& options)
{
    QCheckBox* check = named("logXCheck", makeCheckBox("Logarithmic frequency axis"));
    const auto sync = [check, &options] { setQuietly(check, options.logX()); };
    sync();
    // The signal does not say which option changed, so the box is simply set again from logX.
    QObject::connect(&options, &DisplayOptions::changed, check, sync);
    QObject::connect(check, &QCheckBox::toggled, &options, &DisplayOptions::applyLogX);
    return check;
}

QString kindName(ChartKind kind)
{
    if (kind == ChartKind::RectangularSmith)
        return translate("rectangular + Smith");
    return translate(kind == ChartKind::Smith ? "Smith" : "rectangular");
}

// Lists the kind of each chart in one line. A change of kind replaces the panes, so panesRebuilt
// is enough to keep it current; the texts are composed here, hence the extra sync for the
// language.
QLabel* makeChartSummary(const ChartGrid& charts)
{
    QLabel* label = makeLabel({}, LabelStyle::DimNote);
    const auto sync = [label, &charts] {
        QStringList lines;
        for (int slot = 0; slot < charts.panes().size(); ++slot)
            lines.append(
                translateArgs("Chart {0}: {1}", {QString::number(slot + 1), kindName(charts.chartKind(slot))}));
        setLiteralText(label, lines.join("  ·  "));
    };
    sync();
    QObject::connect(&charts, &ChartGrid::panesRebuilt, label, sync);
    onRetranslate(label, sync);
    return label;
}

} // namespace

// The grid must outlive the panel, because the summary reads it again at each change of language.
DisplayPanel::DisplayPanel(ChartGrid& charts, TraceList& traces, DisplayOptions& options, Memories& memories,
                           References& references, QWidget* window)
    : PanelWindow("Display", window)
{
    PanelForm rows = form();
    rows.addLabel("Layout", LabelStyle::SubHeader);
    rows.add(makeLayoutCombo(charts));
    rows.addLabel("Traces", LabelStyle::SubHeader);
    for (int i = 0; i < kTraceCount; ++i)
        rows.add(new TraceRow(traces, i));
    rows.add(new ScaleSection(traces, rows.widget()));
    rows.add(new MemorySection(memories, traces));
    rows.add(new ReferenceSection(references));
    rows.add(new TimeDomainSection(options));
    rows.add(makeLogXCheck(options));
    rows.addLabel("Charts", LabelStyle::SubHeader);
    rows.add(makeChartSummary(charts));
    rows.addStretch();
}
