/*
 * Shows the marker rows as a table and colours each trace column like its trace. A change of
 * markers, display options, language or theme leads to refreshMarkerReadout(), which rebuilds the
 * rows, then the header, then the cells, and finally emits refreshed(). The cells and summary()
 * take their colours from the header, so it must be updated before them. Clicks and the context
 * menu go back to Markers, whose signal brings the result into the table.
 */
#include "app/views/marker_table.h"

#include "app/ui/theme.h"
#include "app/ui/translate.h"
#include "app/views/display_options.h"
#include "app/views/marker_menu.h"
#include "app/views/markers.h"
#include "app/views/trace_list.h"

#include <QHeaderView>
#include <QPainter>

namespace {

constexpr int kFirstTraceColumn = 2;
constexpr QColor kSelectedRowDark(0x2f, 0x6b, 0xff, 0x50); // translucent, or red and pink values cannot be read on it
constexpr QColor kSelectedRowLight(0xd8, 0xe4, 0xff);

} // namespace

/// Draws the label of each trace's column in that trace's colour, which a style sheet would otherwise override.
class TraceHeader : public QHeaderView
{
public:
    explicit TraceHeader(QWidget* parent)
        : QHeaderView(Qt::Horizontal, parent)
    {
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

    // Gives an invalid colour for a section without an entry, such as the marker and frequency
    // columns; paintSection() then leaves the drawing to the base class.
    QColor sectionColor(int section) const { return sectionColors_.value(section); }

    void setSectionColors(const QHash<int, QColor>& colors)
    {
        // The new colours are stored in any case, but the header is repainted only if they differ
        // from the old ones.
        if (std::exchange(sectionColors_, colors) != colors)
            viewport()->update();
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int section) const override
    {
        const QColor color = sectionColor(section);
        if (!color.isValid() || rect.isEmpty()) {
            QHeaderView::paintSection(painter, rect, section);
            return;
        }
        // The option carries no text, so the style draws just the section itself. The label is
        // painted afterwards with the trace colour.
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        option.section = section;
        option.state |= QStyle::State_Enabled;
        painter->save(); // the style leaves an empty clip region behind
        style()->drawControl(QStyle::CE_Header, &option, painter, this);
        painter->restore();

        const QRect label = style()->subElementRect(QStyle::SE_HeaderLabel, &option, this);
        const QString text = model()->headerData(section, orientation()).toString();
        painter->save();
        painter->setPen(color);
        painter->setFont(font());
        painter->drawText(label, defaultAlignment(), fontMetrics().elidedText(text, Qt::ElideRight, label.width()));
        painter->restore();
    }

private:
    // Keyed by column, so the first trace is at kFirstTraceColumn.
    QHash<int, QColor> sectionColors_;
};

MarkerTable::MarkerTable(Markers& markers, const TraceList& traces, const DisplayOptions& options, QWidget* parent)
    : QTableWidget(parent)
    , markers_(markers)
    , traces_(traces)
    , options_(options)
    , header_(new TraceHeader(this))
{
    setHorizontalHeader(header_);
    header_->setSectionResizeMode(QHeaderView::Fixed); // fitted once per refresh, not once per cell
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(20);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(NoSelection); // the highlighted row is that of the selected marker, however it was selected
    setFocusPolicy(Qt::NoFocus);
    setWordWrap(false);
    setMinimumHeight(60);
    setContextMenuPolicy(Qt::CustomContextMenu);

    // Markers that are off have no row, so a row is not a marker index: with only M1 and M3 on,
    // row 1 stands for marker index 2.
    connect(this, &QTableWidget::cellClicked, this, [this](int row) { markers_.selectMarker(rows_.at(row).marker); });
    connect(this, &QWidget::customContextMenuRequested, this, &MarkerTable::onMarkerTableContextMenu);
    connect(&markers, &Markers::changed, this, &MarkerTable::refreshMarkerReadout);
    connect(&options, &DisplayOptions::changed, this, &MarkerTable::refreshMarkerReadout);
    onRetranslate(this, [this] { refreshMarkerReadout(); });
    // Also fills the table for the first time, so it comes after the header is in place.
    restyle();
}

QString MarkerTable::summary() const
{
    // A selected marker that is off, or an empty sweep, leaves no matching row.
    const auto row = std::ranges::find(rows_, markers_.selectedMarker(), &MarkerRow::marker);
    if (row == rows_.end())
        return {};
    QString html = QString("<span style=\"font-weight:600\">%1</span>&nbsp;&nbsp;%2")
                       .arg(row->name.toHtmlEscaped(), row->frequency.toHtmlEscaped());
    for (int i = 0; i < row->values.size(); ++i) {
        // Value 0 belongs to column 2. This holds because rows and header come from the same
        // refresh.
        const int column = kFirstTraceColumn + i;
        html += QString("<br><span style=\"color:%1\">%2&nbsp; %3</span>")
                    .arg(header_->sectionColor(column).name(), horizontalHeaderItem(column)->text().toHtmlEscaped(),
                         row->values.at(i).toHtmlEscaped());
    }
    return html;
}

void MarkerTable::restyle()
{
    header_->setStyleSheet(QString("QHeaderView::section { background-color: %1; border: none; border-bottom: 1px "
                                   "solid %2; padding: 3px 6px; font-weight: bold; }")
                               .arg(themePalette().panelBg.name(), themePalette().border.name()));
    // Trace colours, text and highlight depend on the theme too, so the cells are written again.
    refreshMarkerReadout();
}

void MarkerTable::refreshMarkerReadout()
{
    // Kept as a member because clicks, the context menu and summary() later look up markers and
    // texts by row.
    rows_ = markerRows(markers_, traces_, options_.smithReadout());
    updateHeader();
    setRowCount(static_cast<int>(rows_.size()));
    for (int row = 0; row < rows_.size(); ++row)
        updateRow(row);
    // Sizes are fitted once all the texts are in place, as the header does not resize its sections
    // by itself.
    resizeColumnsToContents();
    resizeRowsToContents();
    // Comes last, so that a listener calling summary() gets the new texts.
    emit refreshed();
}

void MarkerTable::updateHeader()
{
    QStringList labels{"#", translate("Frequency")};
    QHash<int, QColor> colors;
    const QList<int> shown = traces_.shownTraces();
    for (const int index : shown) {
        const Trace& trace = traces_.traces().at(index);
        // The size before the append is the column that this label is about to get: 2 for the
        // first trace.
        colors.insert(static_cast<int>(labels.size()), themedColor(trace.color));
        labels.append(QString("TR%1 %2").arg(index + 1).arg(sParamName(trace.ch)));
    }
    // The columns must exist before they are labelled; otherwise the header items used for the
    // tooltips below would be missing.
    setColumnCount(static_cast<int>(labels.size()));
    setHorizontalHeaderLabels(labels);
    for (int i = 0; i < shown.size(); ++i)
        horizontalHeaderItem(kFirstTraceColumn + i)
            ->setToolTip(traceTitle(shown.at(i), traces_.traces().at(shown.at(i))));
    header_->setSectionColors(colors);
}

void MarkerTable::updateRow(int row)
{
    const MarkerRow& texts = rows_.at(row);
    const bool dark = isDarkTheme();
    const QColor highlight = dark ? kSelectedRowDark : kSelectedRowLight;
    // Cells are reused, so the transparent background has to be set as well, or an old highlight
    // would remain.
    const QColor background = texts.marker == markers_.selectedMarker() ? highlight : QColor(Qt::transparent);
    const QColor foreground = dark ? themePalette().textBright : themePalette().text;
    setMarkerCell(row, 0, texts.name, foreground, background);
    setMarkerCell(row, 1, texts.frequency, foreground, background);
    for (int i = 0; i < texts.values.size(); ++i) {
        const int column = kFirstTraceColumn + i;
        setMarkerCell(row, column, texts.values.at(i), header_->sectionColor(column), background);
    }
}

void MarkerTable::setMarkerCell(int row, int column, const QString& text, const QColor& foreground,
                                const QColor& background)
{
    // The table takes ownership of the item, and later refreshes only change it.
    if (!item(row, column))
        setItem(row, column, new QTableWidgetItem);
    QTableWidgetItem* cell = item(row, column);
    cell->setText(text);
    cell->setForeground(foreground);
    cell->setBackground(background);
}

void MarkerTable::onMarkerTableContextMenu(const QPoint& pos)
{
    // The position is in viewport coordinates, as indexAt() expects. Below the last row the index
    // is invalid, and the 0 passed on leaves out the delete entry.
    const QModelIndex cell = indexAt(pos);
    // The table has no frequency axis to click on, so a new marker is offered at the middle: point
    // 100 of 201.
    const int middlePoint = static_cast<int>(markers_.data().size() / 2);
    showMarkerMenu(markers_, this, viewport()->mapToGlobal(pos), middlePoint,
                   cell.isValid() ? rows_.at(cell.row()).marker + 1 : 0);
}
