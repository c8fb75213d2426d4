#pragma once

#include <QList>
#include <QRectF>
#include <QString>

/// Where one chart of a layout stands.
struct ChartCell
{
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
};

/// One way to arrange the charts, on a grid of at most two by two.
struct ChartLayoutInfo
{
    QString name;
    QList<ChartCell> cells; ///< of C1, C2 …

    int paneCount() const { return static_cast<int>(cells.size()); }
    int rowCount() const;
    int columnCount() const;

    /// The charts as rectangles on a plan of `kLayoutPlanSize`.
    QList<QRectF> planRects() const;
};

inline constexpr QSizeF kLayoutPlanSize(22, 16);

/// Every layout, in the order of the ids that settings files store.
const QList<ChartLayoutInfo>& chartLayouts();

/// The nearest id that exists.
int clampedLayout(int layout);

const ChartLayoutInfo& chartLayout(int layout);
