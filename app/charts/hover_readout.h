#pragma once

#include "app/charts/plot_layer.h"

#include <optional>

/// The cursor line and the box of values that follow the pointer over a plot.
class HoverReadout : public PlotLayer
{
    Q_OBJECT

public:
    struct Line
    {
        QString text;
        QColor color;
    };

    using PlotLayer::PlotLayer;

    /// Nothing while the pointer is elsewhere.
    void hoverAt(std::optional<QPointF> pos);

    /// The frequency, then the value of each trace. Empty while the read-out is hidden.
    QList<Line> lines() const;

protected:
    void draw(QCPPainter* painter) override;

private:
    std::optional<QPointF> pos_;
};
