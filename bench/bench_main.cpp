/*
 * Runs the registered benchmarks while a `QApplication` exists, which the widgets in some of them
 * need.
 */
#include "tests/support/scratch_home.h"

#include <QApplication>

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    const ScratchHome home;
    benchmark::Initialize(&argc, argv);
    const QApplication application(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
