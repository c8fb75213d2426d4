#include "app/ui/theme.h"
#include "app/window/log_view.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

/// One batch of the comms monitor's longest lines reaches a full log on the screen, and is painted.
void appendBatch(benchmark::State& state)
{
    applyTheme();
    LogView view;
    view.resize(1100, 180);
    view.show();
    const QString line = "← " + hexDump(QByteArray(4096, 'x'), 48);
    const auto logLines = [&](qint64 count) {
        for (qint64 n = 0; n < count; ++n)
            logMessage(LogLevel::Rx, line);
        view.flush();
        QCoreApplication::processEvents();
    };

    logLines(LogView::kMaxLines);
    for ([[maybe_unused]] auto iteration : state)
        logLines(state.range());
}
BENCHMARK(appendBatch)->Arg(10)->Arg(500)->Arg(4000)->Arg(20'000)->Unit(benchmark::kMillisecond);

} // namespace
