#pragma once

#include "app/charts/cached.h"
#include "app/charts/pane_inputs.h"
#include "app/charts/smith_scene.h"

#include <array>

/// Turns a pane's inputs into what its Smith chart or Smith overlay shows. The point lists are kept while their sweeps
/// stay the same, which in turn lets the scene keep its picture.
class SmithPreparer
{
public:
    SmithContent prepare(const PaneInputs& inputs);

private:
    using PointCache = Cached<std::pair<SameList<SweepPoint>, SParam>, QList<Complex>>;

    static QList<Complex> gammas(PointCache& cache, const Sweep& points, SParam param);

    std::array<PointCache, kTraceCount> data_;
    std::array<PointCache, kTraceCount> memories_;
};
