#!/usr/bin/python3
"""Times Quarlyn's benchmarks and scikit-rf on the same work, and prints how many times faster Quarlyn is.

Each figure is the best of several runs, by the wall clock. The exit status is 1 when a target is missed.
"""

import argparse
import json
import subprocess
import sys
import tempfile
import timeit
from pathlib import Path
from typing import Callable, NamedTuple

import numpy

# Debian 12's scikit-rf still uses these aliases, which its NumPy has dropped.
numpy.complex, numpy.float, numpy.int = complex, float, int

import skrf


def sample_network(points):
    """The network of sample_sweep.h."""
    freqs = numpy.linspace(50e3, 6e9, points)
    turn = numpy.exp(-2j * numpy.pi * freqs * 7e-9)
    s = numpy.array([[0.2 * turn**2, 0.8 * turn], [0.9 * turn, -0.1 * turn**2]]).transpose(2, 0, 1)
    return skrf.Network(frequency=skrf.Frequency.from_f(freqs, unit="hz"), s=s, name="sample")


def touchstone_write(points, scratch):
    network = sample_network(points)
    return lambda: network.write_touchstone(str(scratch / "sample.s2p"), form="ri")


def touchstone_read(points, scratch):
    touchstone_write(points, scratch)()
    return lambda: skrf.Network(str(scratch / "sample.s2p"))


def sol_calibration(points):
    """An unsolved one-port calibration, and a raw measurement for it."""
    network = sample_network(points)
    medium = skrf.media.DefinedGammaZ0(network.frequency)
    ideals = [medium.open(), medium.short(), medium.match()]
    measured = [network**ideal for ideal in ideals]
    return skrf.calibration.OnePort(measured=measured, ideals=ideals), network**medium.load(0.2)


def twelve_term_calibration(points):
    """An unsolved twelve-term calibration, and a raw measurement for it."""
    network = sample_network(points)
    medium = skrf.media.DefinedGammaZ0(network.frequency)
    ideals = [medium.open(nports=2), medium.short(nports=2), medium.match(nports=2), medium.thru()]
    measured = [network**ideal**network for ideal in ideals]
    return skrf.calibration.TwelveTerm(measured=measured, ideals=ideals, n_thrus=1), network**network**network


def solving(make_calibration):
    return lambda points, scratch: make_calibration(points)[0].run


def correcting(make_calibration):
    def prepare(points, scratch):
        calibration, raw = make_calibration(points)
        calibration.run()
        return lambda: calibration.apply_cal(raw)

    return prepare


class Comparison(NamedTuple):
    title: str
    program: str  # an executable in <build>/bench
    benchmark: str  # one of its benchmarks, which takes the number of points as its argument
    points: int
    prepare: Callable  # (points, scratch folder) -> the scikit-rf call to time
    target: float  # how many times faster Quarlyn is to be


COMPARISONS = [
    Comparison("SOL solve", "calibration_bench", "solSolve", 65535, solving(sol_calibration), 50),
    Comparison("SOL correction", "calibration_bench", "solCorrect", 65535, correcting(sol_calibration), 50),
    Comparison("Twelve-term solve", "calibration_bench", "twelveTermSolve", 4501, solving(twelve_term_calibration), 50),
    Comparison("Twelve-term correction", "calibration_bench", "twelveTermCorrect", 4501,
               correcting(twelve_term_calibration), 1),
    Comparison("Write .s2p", "touchstone_bench", "touchstoneWrite", 65535, touchstone_write, 10),
    Comparison("Read .s2p", "touchstone_bench", "touchstoneRead", 65535, touchstone_read, 4),
]

SECONDS_PER_UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def quarlyn_seconds(row, build, runs):
    command = [
        build / "bench" / row.program,
        f"--benchmark_filter=^{row.benchmark}/{row.points}$",
        f"--benchmark_repetitions={runs}",
        "--benchmark_format=json",
    ]
    report = json.loads(subprocess.run(command, check=True, stdout=subprocess.PIPE).stdout)
    results = [result for result in report["benchmarks"] if result["run_type"] == "iteration"]
    if not results or any(result.get("error_occurred") for result in results):
        sys.exit(f"{row.benchmark} did not run")
    return min(result["real_time"] * SECONDS_PER_UNIT[result["time_unit"]] for result in results)


def scikit_rf_seconds(row, runs):
    with tempfile.TemporaryDirectory() as scratch:
        return min(timeit.repeat(row.prepare(row.points, Path(scratch)), number=1, repeat=runs))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", type=Path, default=Path(__file__).resolve().parent.parent / "build",
                        help="the build folder")
    parser.add_argument("--runs", type=int, default=3, help="how many runs to take the best of")
    options = parser.parse_args()

    print(f"{'':24}{'points':>8}{'Quarlyn':>14}{'scikit-rf ' + skrf.__version__:>20}{'ratio':>10}{'target':>8}")
    missed = False
    for row in COMPARISONS:
        ours = quarlyn_seconds(row, options.build, options.runs)
        theirs = scikit_rf_seconds(row, options.runs)
        met = theirs / ours >= row.target
        missed |= not met
        print(f"{row.title:24}{row.points:8}{ours * 1e3:11.2f} ms{theirs * 1e3:17.2f} ms"
              f"{theirs / ours:9.1f}x{row.target:7}x{'' if met else '  missed'}", flush=True)
    return int(missed)


if __name__ == "__main__":
    sys.exit(main())
