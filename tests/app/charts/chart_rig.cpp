/*
 * Supplies chart tests with known sweeps, pixel checks and a pane that is operated by synthetic
 * mouse events. Each signal of interest is turned into a short text as it arrives, and takeSignals
 * hands the texts over in that order. Access to the chart goes through chart(), which delivers
 * pending events and waits for a queued replot, so geometry and pictures are current. Mouse events
 * are sent straight to the chart widget and not through the window system.
 */
#include "tests/app/charts/chart_rig.h"

#include "app/charts/rect_plot.h"
#include "app/charts/smith_chart.h"
#include "app/ui/translate.h"
#include "tests/support/wait.h"

#include <QToolButton>

// Both ends are included, so `count` must be at least 2: the step is the span divided by count −
// 1. From 1 to 101 MHz, 11 points are 10 MHz apart.
Sweep sweepOf(double startMHz, double stopMHz, int count, const std::function<Complex(double)>& s11)
{
    Sweep sweep;
    for (int i = 0; i < count; ++i) {
        const double mhz = startMHz + (stopMHz - startMHz) * i / (count - 1);
        const Complex value = s11(mhz);
        sweep.append({mhz * 1e6, value, value / 10.0, {}, {}});
    }
    return sweep;
}

Sweep slopeSweep()
{
    // Decibels become an amplitude through 10^(dB/20). At 41 MHz that is −20 dB, or 0.1.
    return sweepOf(1, 101, 101, [](double mhz) { return std::pow(10.0, -0.5 * (mhz - 1) / 20); });
}

Sweep seriesRlSweep()
{
    return sweepOf(50, 150, 101, [](double mhz) {
        // The reactance is mhz / 2 ohms. At 100 MHz, z is 50 + 50j and the reflection 0.2 + 0.4j.
        const Complex z(50, mhz / 2);
        return (z - 50.0) / (z + 50.0);
    });
}

Trace traceOf(int number, SParam param, TraceFormat format, const QColor& color)
{
    Trace trace{.ch = param, .fmt = format, .color = color, .number = number};
    trace.setScale(defaultTraceScale(format));
    return trace;
}

int countPixels(const QImage& image, const QColor& color, const QRect& region)
{
    // Clipping to the image keeps pixel() within its bounds. QRect's bottom and right are the last
    // row and column inside, hence the <= in the loops.
    const QRect within = region.isNull() ? image.rect() : region & image.rect();
    int count = 0;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // The channel that differs most decides, which lets in pixels softened by
            // antialiasing. For pure blue, (60, 60, 200) counts and (95, 0, 255) does not.
            count += std::max({std::abs(qRed(pixel) - color.red()), std::abs(qGreen(pixel) - color.green()),
                               std::abs(qBlue(pixel) - color.blue())}) < 90;
        }
    }
    return count;
}

bool hasPixelNear(const QImage& image, const QColor& color, QPointF pos, int reach)
{
    // A square of 2 × reach + 1 pixels a side around `pos`; a reach of 0 tests that one pixel.
    return countPixels(image, color, QRect(pos.toPoint(), QSize(1, 1)).adjusted(-reach, -reach, reach, reach)) > 0;
}

ChartRig::ChartRig(ChartPane::Kind kind, QSize size)
    : pane(std::make_unique<ChartPane>(kind, "S11 / S21 · C1"))
{
    // Serves the signals whose single argument fits an int. They are connected before the pane is
    // shown, so signals sent on showing are recorded too.
    const auto note = [this](auto signal, const char* name) {
        QObject::connect(pane.get(), signal,
                         [this, name](int value) { signals_ << QString("%1 %2").arg(name).arg(value); });
    };
    note(&ChartPane::markerRequested, "place");
    note(&ChartPane::markerDragged, "drag");
    note(&ChartPane::markerPointSelected, "marker");
    note(&ChartPane::activeTraceSelected, "trace");
    note(&ChartPane::smithAdmittanceChanged, "admittance");
    QObject::connect(pane.get(), &ChartPane::smithReadoutChanged,
                     [this](SmithReadout mode) { signals_ << QString("readout %1").arg(int(mode)); });
    QObject::connect(pane.get(), &ChartPane::displayPanelRequested, [this] { signals_ << "panel"; });
    QObject::connect(pane.get(), &ChartPane::maximizeToggled, [this] { signals_ << "maximize"; });
    QObject::connect(pane.get(), &ChartPane::fullscreenToggled, [this] { signals_ << "fullscreen"; });
    QObject::connect(pane.get(), &ChartPane::markerContextRequested, [this](QPoint, int index, int marker) {
        signals_ << QString("menu %1 marker %2").arg(index).arg(marker);
    });
    QObject::connect(pane.get(), &ChartPane::scaleChanged, [this](int trace, bool autoOn, double perDiv, double ref) {
        signals_ << QString("TR%1 %2 %3/div ref %4").arg(trace).arg(autoOn ? "auto" : "manual").arg(perDiv).arg(ref);
    });
    pane->resize(size);
    pane->show();
}

QWidget* ChartRig::chart() const
{
    // Events run here may delete the pane if a handler does so, so a test whose pane is gone must
    // not come back to this.
    QCoreApplication::processEvents();
    auto* plot = pane->findChild<RectPlot*>();
    if (!plot)
        return pane->findChild<SmithChart*>();
    // A timeout fails the test but still returns the plot.
    EXPECT_TRUE(waitUntil([plot] { return !plot->isReplotQueued(); }));
    return plot;
}

RectPlot& ChartRig::plot() const
{
    // The reference cast throws std::bad_cast if the pane holds a Smith chart.
    return dynamic_cast<RectPlot&>(*chart());
}

SmithChart& ChartRig::smith() const
{
    return dynamic_cast<SmithChart&>(*chart());
}

QImage ChartRig::picture() const
{
    return chart()->grab().toImage();
}

QPointF ChartRig::atDivision(double x, double y) const
{
    const QRect area = plot().area();
    // Pixel rows count downwards, so y is taken off the bottom. Values outside 0 to 10 or 0 to 12
    // give points beyond the plot area, which tests use for the margins.
    return {area.left() + x * area.width() / 10, area.bottom() - y * area.height() / 12};
}

QToolButton* ChartRig::button(const QString& text) const
{
    const QList<QToolButton*> buttons = pane->findChildren<QToolButton*>();
    // Compares English source texts, so a button is found whatever language it shows.
    const auto found = std::ranges::find(buttons, text, englishText);
    return found == buttons.end() ? nullptr : *found;
}

void ChartRig::send(QEvent::Type type, QPointF pos, Qt::MouseButton button)
{
    QMouseEvent event(type, pos, chart()->mapToGlobal(pos), button, held_, {});
    QCoreApplication::sendEvent(chart(), &event);
}

void ChartRig::press(QPointF pos, Qt::MouseButton button)
{
    // Qt counts the pressed button among those held during a press, but no longer during its
    // release, so both methods update held_ before sending.
    held_ |= button;
    send(QEvent::MouseButtonPress, pos, button);
}

void ChartRig::release(QPointF pos, Qt::MouseButton button)
{
    held_.setFlag(button, false);
    send(QEvent::MouseButtonRelease, pos, button);
}

void ChartRig::click(QPointF pos, Qt::MouseButton button)
{
    press(pos, button);
    release(pos, button);
}

void ChartRig::doubleClick(QPointF pos)
{
    // Sends no first press and release as a real mouse would, so the signals of a single click do
    // not mix in.
    held_ |= Qt::LeftButton;
    send(QEvent::MouseButtonDblClick, pos, Qt::LeftButton);
    release(pos);
}

void ChartRig::move(QPointF pos)
{
    // A move is caused by no button; held_ alone tells a drag from hovering.
    send(QEvent::MouseMove, pos, Qt::NoButton);
}

bool ChartRig::wheel(QPointF pos, int turn, Qt::KeyboardModifiers modifiers)
{
    // `turn` is the vertical angle, where 120 is one notch of a common wheel.
    QWheelEvent event(pos, chart()->mapToGlobal(pos), {}, {0, turn}, held_, modifiers, Qt::NoScrollPhase, false);
    return QCoreApplication::sendEvent(chart(), &event) && event.isAccepted();
}

QStringList ChartRig::takeSignals()
{
    // Signals that the pane puts off until after the mouse event arrive here, before the list is
    // handed over and emptied.
    QCoreApplication::processEvents();
    return std::exchange(signals_, {});
}
