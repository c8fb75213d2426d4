#pragma once

#include "app/charts/chart_pane.h"
#include "app/ui/theme.h"
#include "tests/support/printers.h"

#include <QEvent>
#include <QImage>
#include <QStringList>

#include <functional>
#include <memory>

#include <gmock/gmock.h>

class QToolButton;
class RectPlot;
class SmithChart;

// No theme has these colours, so a pixel of one belongs to what was given it.
inline constexpr QColor kRed(255, 0, 0);
inline constexpr QColor kGreen(0, 255, 0);
inline constexpr QColor kBlue(0, 0, 255);

/// `count` evenly spaced points whose S11 is `s11(MHz)` and whose S21 is a tenth of it.
Sweep sweepOf(double startMHz, double stopMHz, int count, const std::function<Complex(double)>& s11);

/// 1 to 101 MHz in steps of 1 MHz. S11 falls from 0 dB by 0.5 dB a point, and S21 lies 20 dB below it.
Sweep slopeSweep();

/// 50 Ω in series with the inductor that has 50 Ω at 100 MHz, from 50 to 150 MHz in steps of 1 MHz.
Sweep seriesRlSweep();

/// With the default scale of its format.
Trace traceOf(int number, SParam param, TraceFormat format, const QColor& color);

/// How many pixels within `region` (all, if null) are close to `color`.
int countPixels(const QImage& image, const QColor& color, const QRect& region = {});

/// Whether there is such a pixel within `reach` pixels of `pos`.
bool hasPixelNear(const QImage& image, const QColor& color, QPointF pos, int reach = 2);

/// A shown pane with a mouse, whose signals are written down.
class ChartRig
{
public:
    explicit ChartRig(ChartPane::Kind kind = ChartPane::Kind::Rectangular, QSize size = {800, 500});
    Q_DISABLE_COPY_MOVE(ChartRig)

    std::unique_ptr<ChartPane> pane;

    /// These three deliver pending events first, so that the chart is laid out and drawn.
    RectPlot& plot() const;
    SmithChart& smith() const;
    QImage picture() const;

    /// A point of the plot area, from (0, 0) at its bottom left to (10, 12) at its top right.
    QPointF atDivision(double x, double y) const;

    QToolButton* button(const QString& englishText) const;

    void press(QPointF pos, Qt::MouseButton button = Qt::LeftButton);
    void release(QPointF pos, Qt::MouseButton button = Qt::LeftButton);
    void click(QPointF pos, Qt::MouseButton button = Qt::LeftButton);
    void doubleClick(QPointF pos);
    void move(QPointF pos);
    /// Returns whether the event was used up.
    bool wheel(QPointF pos, int turn, Qt::KeyboardModifiers modifiers = {});

    /// The signals since the last call, such as "dragged 12".
    QStringList takeSignals();

private:
    QWidget* chart() const;
    void send(QEvent::Type type, QPointF pos, Qt::MouseButton button);

    QStringList signals_;
    Qt::MouseButtons held_;
};

class ChartTest : public testing::Test
{
protected:
    ChartTest() { setThemeMode(Theme::Dark); }
};
