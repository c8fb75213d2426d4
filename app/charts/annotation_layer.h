#pragma once

#include "app/charts/pane_inputs.h"
#include "app/charts/plot_layer.h"

struct PlotTrace;

/// What a plot says about its traces: the legend, the reference-level tags and the marker glyphs.
class AnnotationLayer : public PlotLayer
{
    Q_OBJECT

public:
    using PlotLayer::PlotLayer;

    const PaneMarkers& markers() const { return markers_; }

    /// The legend line of the trace numbered `emphasisedTrace` is bold.
    void setMarks(const PaneMarkers& markers, int emphasisedTrace);

    /// The trace's name and scale, and its value at the active marker.
    QString legendText(const PlotTrace& shown) const;

protected:
    QRect clipRect() const override;
    void draw(QCPPainter* painter) override;

private:
    void drawLegend(QPainter& painter) const;
    void drawReferenceTag(QPainter& painter, int traceIndex, double x, bool pointsRight) const;
    void drawGlyphs(QPainter& painter) const;

    PaneMarkers markers_;
    int emphasisedTrace_ = 0;
};
