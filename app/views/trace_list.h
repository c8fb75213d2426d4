#pragma once

#include "core/analysis/trace.h"
#include "core/settings/settings_owner.h"

#include <QObject>

class DeviceService;

/// Whether a trace of `param` can be shown in `format`: SWR needs a reflection, GAIN a transmission.
bool formatAllowed(SParam param, TraceFormat format);

/// "TR3 S21 LOGMAG" for the trace at index 2.
QString traceTitle(int index, const Trace& trace);

/// The eight traces, and which of them the scale and memory controls edit. An index outside 0..7 is ignored.
class TraceList : public QObject, public SettingsOwner
{
    Q_OBJECT

public:
    explicit TraceList(const DeviceService& service, QObject* parent = nullptr);

    /// Always `kTraceCount` of them, each with a valid parameter and format.
    const QList<Trace>& traces() const { return traces_; }

    /// The indices of the traces that are on a chart.
    QList<int> shownTraces() const;

    /// Copies of the traces drawn on a chart slot, each with its number.
    QList<Trace> tracesOnChart(int slot) const;

    /// The kind of chart that the traces on a slot need.
    ChartKind chartKind(int slot) const;

    int activeTrace() const { return activeTrace_; }
    const Trace& active() const { return traces_.at(activeTrace_); }
    void setActiveTrace(int index);

    /// A format that the new parameter does not allow becomes LOGMAG.
    void setParameter(int index, SParam param);
    /// The trace takes the format's default scale.
    void setFormat(int index, TraceFormat format);
    void setChart(int index, int slot);
    void setColor(int index, const QColor& color);
    void setScale(int index, const TraceScale& scale);
    /// Without a memory (−1) the trace shows plain data again.
    void setMemory(int index, int slot);
    void setMemoryMode(int index, MemoryMode mode);

    /// Whether S12 and S22 can be chosen.
    bool twoPort() const { return twoPort_; }

    /// Follows a change of device: one that measures in one direction has no S12 and S22.
    void followDevice();

    /// The number of charts in the layout. A trace on a chart beyond them waits there for a larger layout, until its
    /// parameter or format is changed.
    int chartCount() const { return chartCount_; }
    void setChartCount(int count);

    void collectSettings(Settings& settings) const override;
    void applySettings(const Settings& settings) override;

signals:
    /// A field of a trace is different.
    void changed();
    void activeTraceChanged();
    /// `twoPort` or `chartCount` is different.
    void choicesChanged();

private:
    template <typename Edit>
    void edit(int index, Edit change);
    void commit(const QList<Trace>& traces);
    void keepToChoices(Trace& trace) const;

    const DeviceService& service_;
    QList<Trace> traces_;
    int activeTrace_ = 0;
    bool twoPort_ = true;
    int chartCount_ = kChartSlotCount;
};
