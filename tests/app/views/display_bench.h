#pragma once

#include "app/calibration/calibration_state.h"
#include "app/charts/chart_pane.h"
#include "app/views/analysis.h"
#include "app/views/chart_grid.h"
#include "app/views/display_options.h"
#include "app/views/display_panel.h"
#include "app/views/display_refresh.h"
#include "app/views/limits.h"
#include "app/views/markers.h"
#include "app/views/memories.h"
#include "app/views/references.h"
#include "app/views/trace_list.h"
#include "core/settings/settings.h"
#include "tests/app/sweep/sweep_bench.h"
#include "tests/support/scripted_prompts.h"

#include <stdexcept>

class QAbstractButton;
struct PlotFrame;

/// The charts and the Display panel, shown, over a scripted analyser that sweeps 100 to 200 MHz in 101 points.
class DisplayTest : public testing::Test, public SweepBench
{
protected:
    static void SetUpTestSuite();
    DisplayTest();
    ~DisplayTest() override;

    /// Measures once, on a device that is connected first if need be.
    void sweep();
    void apply(const Settings& settings);

    ChartPane& pane(int slot) const { return *charts.panes().at(slot); }
    /// What a rectangular pane draws.
    const PlotFrame& frame(int slot) const;
    /// Presses the pane's tool with this English text.
    void pressTool(int slot, const QString& english) const;

    /// The control of the panel with this object name; for `trace` 1..8, the one in that row.
    template <typename Control>
    Control& control(const QString& name, int trace = 0) const
    {
        const QWidget* parent = trace == 0 ? &panel : panel.findChild<QWidget*>(QString("traceRow%1").arg(trace));
        if (auto* found = parent->findChild<Control*>(name))
            return *found;
        throw std::runtime_error("no control " + name.toStdString());
    }
    void click(const QString& name, int trace = 0) const;
    void choose(const QString& name, const QString& text, int trace = 0) const;
    QStringList items(const QString& name, int trace = 0) const;
    QString chosen(const QString& name, int trace = 0) const;
    /// Replaces the text of a spin box key by key and presses Enter.
    void type(const QString& name, const QString& text) const;

    ScriptedPrompts prompts;
    QWidget window;
    CalibrationState calibration{service, sweeps, status};
    TraceList traces{service};
    DisplayOptions options;
    Memories memories{calibration};
    References references{status, &window};
    Markers markers{stimulus, traces, calibration};
    Limits limits{traces, calibration};
    Analysis analysis{calibration, markers};
    ChartGrid charts{traces, options, memories, references, markers, limits, &window};
    DisplayRefresh display{service, stimulus, sweeps, calibration, charts, markers, analysis, limits};
    DisplayPanel panel{charts, traces, options, memories, references, &window};
};
