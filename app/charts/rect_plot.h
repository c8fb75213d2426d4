#pragma once

#include "app/charts/plot_frame.h"

#include <qcustomplot.h>

class AnnotationLayer;
class HoverReadout;
class SmithOverlayLayer;

/// The rectangular chart of a pane: shows a `PlotFrame` on its axes and converts between values and pixels.
/// Markers, hover read-out and Smith overlay have paint buffers of their own, so they change without the curves.
class RectPlot : public QCustomPlot
{
    Q_OBJECT

public:
    explicit RectPlot(QWidget* parent = nullptr);

    const PlotFrame& frame() const { return frame_; }

    /// Queues a replot.
    void showFrame(const PlotFrame& frame);

    /// Takes up the current theme and language.
    void restyle();

    bool fastPaint() const { return notAntialiasedElements() == QCP::aeAll; }
    void setFastPaint(bool on);
    void setSmithOverlay(bool on);

    AnnotationLayer& annotations() const { return *annotations_; }
    HoverReadout& hover() const { return *hover_; }
    /// Null while it is off, and while the time domain is shown.
    SmithOverlayLayer* smithOverlay() const;

    bool isReplotQueued() const { return mReplotQueued; }

    /// The rectangle inside the axes.
    QRect area() const { return axisRect()->rect(); }

    QPointF pixelOf(double key, double value, const ValueScale& scale) const;

    /// Nothing where the trace has no value.
    std::optional<QPointF> pixelOfPoint(const PlotTrace& shown, qsizetype index) const;

    /// The index of the sweep point nearest to a pixel column; 0 without points.
    int pointAtPixelX(double x) const;

protected:
    void updateLayout() override;

private:
    void layOutTimeDomain();
    void layOutGraticule();
    void showSmithOverlay();

    PlotFrame frame_;
    AnnotationLayer* annotations_ = nullptr;
    HoverReadout* hover_ = nullptr;
    SmithOverlayLayer* smithOverlay_ = nullptr;
    bool smithOverlayOn_ = false;
};
