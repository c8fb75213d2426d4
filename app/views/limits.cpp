/*
 * Holds the two limit lines and judges the tested trace against them. The setters change a member
 * and end in refreshLimits(), which picks a trace that can be tested, runs the test on the
 * corrected sweep and emits changed(). Where whole points come or go, announceLines() first emits
 * linesReplaced(); editing a point in place skips that signal, as the number of points stays the
 * same.
 */
#include "app/views/limits.h"

#include "app/calibration/calibration_state.h"
#include "app/views/trace_list.h"
#include "core/settings/settings.h"

Limits::Limits(const TraceList& traces, const CalibrationState& calibration, QObject* parent)
    : QObject(parent)
    , traces_(traces)
    , calibration_(calibration)
{
    connect(&traces, &TraceList::changed, this, &Limits::refreshLimits);
}

void Limits::setLimitEnabled(bool on)
{
    limitEnabled_ = on;
    refreshLimits();
}

bool Limits::active() const
{
    return limitEnabled_ && !(limitUpper_.isEmpty() && limitLower_.isEmpty());
}

QList<int> Limits::candidates() const
{
    QList<int> indices = traces_.shownTraces();
    // A limit is a value over frequency, so formats drawn in the complex plane cannot be tested.
    indices.removeIf([this](int index) { return traceFormatInfo(traces_.traces().at(index).fmt).complexPlane; });
    return indices;
}

void Limits::setLimitTrace(int index)
{
    limitTrace_ = index;
    refreshLimits();
}

void Limits::addPoint(LimitSide side, double freqHz)
{
    QList<LimitPoint>& points = editLine(side);
    // After a last point of -10 the new one also starts at -10; the first point of a line starts
    // at 0.
    points.append({freqHz, points.isEmpty() ? 0.0 : points.last().value});
    announceLines();
}

void Limits::setPoint(LimitSide side, int index, const LimitPoint& point)
{
    if (index >= line(side).size())
        return;
    editLine(side)[index] = point;
    refreshLimits();
}

void Limits::removePoint(LimitSide side, int index)
{
    if (index >= line(side).size())
        return;
    editLine(side).removeAt(index);
    announceLines();
}

void Limits::refreshLimits()
{
    // With no candidate the old index stays, so it may still name a hidden trace or, after
    // applySettings(), lie outside the list. The range check below guards the call to at().
    if (!traces_.shownTraces().contains(limitTrace_))
        limitTrace_ = candidates().value(0, limitTrace_);

    // Cleared first, so that a skipped test leaves no verdict of an earlier sweep.
    verdict_.reset();
    if (active() && limitTrace_ >= 0 && limitTrace_ < kTraceCount) {
        if (const Sweep data = calibration_.correctedData(); !data.isEmpty()) {
            const LimitTestResult result = testLimits(values_.values(data, traces_.traces().at(limitTrace_)),
                                                      sweepFrequencies(data), limitUpper_, limitLower_);
            // A sweep that the lines do not reach, or a trace of gaps, says nothing either way.
            if (result.tested > 0)
                verdict_ = result;
        }
    }
    emit changed();
}

void Limits::collectSettings(Settings& settings) const
{
    settings.limitEnabled = limitEnabled_;
    settings.limitTrace = limitTrace_;
    settings.limitUpper = limitUpper_;
    settings.limitLower = limitLower_;
}

void Limits::applySettings(const Settings& settings)
{
    limitEnabled_ = settings.limitEnabled;
    limitTrace_ = settings.limitTrace;
    limitUpper_ = settings.limitUpper;
    limitLower_ = settings.limitLower;
    announceLines();
}

void Limits::announceLines()
{
    emit linesReplaced();
    refreshLimits();
}
