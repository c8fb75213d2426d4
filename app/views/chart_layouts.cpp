/*
 * Holds the table of chart arrangements and works out their size and a small plan of each from the
 * cells alone. A layout's id is its index in the table, so the order must stay and new ones belong
 * at the end.
 */
#include "app/views/chart_layouts.h"

#include <algorithm>

namespace {

constexpr QSizeF kPlanGap(3, 2);
constexpr QPointF kPlanMargin(0.5, 0.5);

} // namespace

int ChartLayoutInfo::rowCount() const
{
    // Relies on the last cell reaching the bottom right corner, and on there being at least one
    // cell.
    return cells.last().row + cells.last().rowSpan;
}

int ChartLayoutInfo::columnCount() const
{
    return cells.last().column + cells.last().columnSpan;
}

QList<QRectF> ChartLayoutInfo::planRects() const
{
    // The pitch is a cell with its gap. For two columns it is (22 − 1 + 3) / 2 = 12, giving charts
    // 9 wide at 0.5 and 12.5.
    const double pitchX = (kLayoutPlanSize.width() - 2 * kPlanMargin.x() + kPlanGap.width()) / columnCount();
    const double pitchY = (kLayoutPlanSize.height() - 2 * kPlanMargin.y() + kPlanGap.height()) / rowCount();
    QList<QRectF> rects;
    for (const ChartCell& cell : cells) {
        rects.append({kPlanMargin + QPointF(cell.column * pitchX, cell.row * pitchY),
                      QSizeF(cell.columnSpan * pitchX, cell.rowSpan * pitchY) - kPlanGap});
    }
    return rects;
}

const QList<ChartLayoutInfo>& chartLayouts()
{
    // The last chart of each is the one in the bottom right corner.
    static const QList<ChartLayoutInfo> layouts{
        {"Single chart", {{0, 0, 1, 1}}},
        {"Left-right", {{0, 0, 1, 1}, {0, 1, 1, 1}}},
        {"Top-bottom", {{0, 0, 1, 2}, {1, 0, 1, 2}}},
        {"Two on top, one below", {{0, 0, 1, 1}, {0, 1, 1, 1}, {1, 0, 1, 2}}},
        {"One on top, two below", {{0, 0, 1, 2}, {1, 0, 1, 1}, {1, 1, 1, 1}}},
        {"Two on the left, one on the right", {{0, 0, 1, 1}, {1, 0, 1, 1}, {0, 1, 2, 1}}},
        {"One on the left, two on the right", {{0, 0, 2, 1}, {0, 1, 1, 1}, {1, 1, 1, 1}}},
        {"Four charts (2x2)", {{0, 0, 1, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 1, 1}}},
    };
    return layouts;
}

int clampedLayout(int layout)
{
    // With eight layouts, −1 becomes 0 and 12 becomes 7.
    return std::clamp(layout, 0, static_cast<int>(chartLayouts().size()) - 1);
}

const ChartLayoutInfo& chartLayout(int layout)
{
    return chartLayouts().at(clampedLayout(layout));
}
