/*
 * Owns the traces and the choices open to them. Setters for a trace pass through edit, which
 * changes a copy; commit swaps the copy in and emits changed only if something differs.
 * keepToChoices corrects the format and chart after steps that can make them invalid. Settings and
 * a change of device build a whole new list and use the same commit, so many corrections are
 * announced as one change.
 */
#include "app/views/trace_list.h"

#include "app/views/chart_layouts.h"
#include "core/device/device_service.h"
#include "core/settings/settings.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

bool isTraceIndex(int index)
{
    return index >= 0 && index < kTraceCount;
}

bool isUsable(const TraceScale& scale)
{
    return scale.perDiv > 0.0 && std::isfinite(scale.perDiv) && std::isfinite(scale.ref) && std::isfinite(scale.refPos);
}

} // namespace

bool formatAllowed(SParam param, TraceFormat format)
{
    switch (format) {
    case TraceFormat::Gain:
        return !isReflection(param);
    case TraceFormat::Swr:
    case TraceFormat::ReturnLoss:
    case TraceFormat::MismatchLoss:
        return isReflection(param);
    default:
        // Holds only if the lookup returns an entry for this very format, so a number without one
        // is refused.
        return traceFormatInfo(format).id == format;
    }
}

QString traceTitle(int index, const Trace& trace)
{
    // The two names go in with one call, so a percent sign in the first cannot be taken for the
    // place of the second.
    return QString("TR%1 %2 %3").arg(index + 1).arg(sParamName(trace.ch), traceFormatInfo(trace.fmt).name);
}

TraceList::TraceList(const DeviceService& service, QObject* parent)
    : QObject(parent)
    , service_(service)
    , traces_(tracesFromSettings(defaultSettings().traces))
{
}

QList<int> TraceList::shownTraces() const
{
    QList<int> shown;
    for (int i = 0; i < kTraceCount; ++i) {
        if (traces_.at(i).chart >= 0)
            shown.append(i);
    }
    return shown;
}

QList<Trace> TraceList::tracesOnChart(int slot) const
{
    QList<Trace> shown;
    for (int i = 0; i < kTraceCount; ++i) {
        if (traces_[i].chart == slot) {
            shown.append(traces_[i]);
            shown.last().number = i + 1;
        }
    }
    return shown;
}

ChartKind TraceList::chartKind(int slot) const
{
    QList<TraceFormat> formats;
    QList<int> charts;
    for (const Trace& trace : traces_) {
        formats.append(trace.fmt);
        charts.append(trace.chart);
    }
    return paneChartKind(formats, charts, slot);
}

void TraceList::setActiveTrace(int index)
{
    if (isTraceIndex(index) && std::exchange(activeTrace_, index) != index)
        emit activeTraceChanged();
}

template <typename Edit>
void TraceList::edit(int index, Edit change)
{
    if (!isTraceIndex(index))
        return;
    QList<Trace> traces = traces_;
    change(traces[index]);
    commit(traces);
}

void TraceList::setParameter(int index, SParam param)
{
    edit(index, [&](Trace& trace) {
        trace.ch = param;
        keepToChoices(trace);
    });
}

void TraceList::setFormat(int index, TraceFormat format)
{
    edit(index, [&](Trace& trace) {
        trace.fmt = format;
        keepToChoices(trace);
        // The scale comes last, since the line before may have turned the format into LogMag.
        trace.setScale(defaultTraceScale(trace.fmt));
    });
}

void TraceList::setChart(int index, int slot)
{
    edit(index, [&](Trace& trace) { trace.chart = slot; });
}

void TraceList::setColor(int index, const QColor& color)
{
    if (color.isValid())
        edit(index, [&](Trace& trace) { trace.color = color; });
}

void TraceList::setScale(int index, const TraceScale& scale)
{
    if (isUsable(scale))
        edit(index, [&](Trace& trace) { trace.setScale(scale); });
}

void TraceList::setMemory(int index, int slot)
{
    edit(index, [&](Trace& trace) {
        trace.memory = slot;
        if (slot < 0)
            trace.memoryMode = MemoryMode::Data;
    });
}

void TraceList::setMemoryMode(int index, MemoryMode mode)
{
    edit(index, [&](Trace& trace) { trace.memoryMode = mode; });
}

void TraceList::followDevice()
{
    // Without a device nothing limits the choice, so that counts as two-port.
    const bool twoPort = !service_.isConnected() || service_.isFullTwoPort();
    if (std::exchange(twoPort_, twoPort) == twoPort)
        return;
    QList<Trace> traces = traces_;
    for (Trace& trace : traces) {
        // S12 and S22 come after S21 in the enum, so both become S21.
        if (!twoPort)
            trace.ch = std::min(trace.ch, SParam::S21);
        // A trace of S22 in SWR is S21 by now, which does not allow SWR, so it falls back to
        // LogMag.
        keepToChoices(trace);
    }
    commit(traces);
    emit choicesChanged();
}

void TraceList::setChartCount(int count)
{
    if (std::exchange(chartCount_, count) != count)
        emit choicesChanged();
}

void TraceList::collectSettings(Settings& settings) const
{
    settings.traces = tracesToSettings(traces_);
}

void TraceList::applySettings(const Settings& settings)
{
    // The count goes first, because keepToChoices checks each chart against it.
    setChartCount(chartLayout(settings.layout).paneCount());
    QList<Trace> traces = tracesFromSettings(settings.traces);
    for (Trace& trace : traces) {
        // A stored number may be no parameter at all; it is brought into range before the format
        // is checked against it.
        trace.ch = std::clamp(trace.ch, SParam::S11, SParam::S22);
        keepToChoices(trace);
        if (!isUsable(trace.scale()))
            trace.setScale(defaultTraceScale(trace.fmt));
    }
    commit(traces);
    followDevice();
}

void TraceList::commit(const QList<Trace>& traces)
{
    // The new list is in place before the signal, so a slot that reads traces() sees it.
    if (std::exchange(traces_, traces) != traces)
        emit changed();
}

void TraceList::keepToChoices(Trace& trace) const
{
    if (!formatAllowed(trace.ch, trace.fmt))
        trace.fmt = TraceFormat::LogMag;
    // With two charts, slots 0 and 1 stay and slot 2 turns into -1, which is off.
    if (trace.chart < 0 || trace.chart >= chartCount_)
        trace.chart = -1;
}
