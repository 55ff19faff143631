#!/usr/bin/env python3
"""The two derivative estimates side by side on generated data: the interpolant's (the default:
the derivative of the spline of order NORDER through the fitted values) and the fitted
smoothing spline's own (estimate="spline"), each from the same GCV fit at NORDER k + 2.

For derivatives 1 to 3 it counts the interior local extrema of each estimate along the points
(a turn of the sequence of values from rising to falling or back; a spurious wiggle from point
to point shows as many), and gives their largest difference as a share of the spline
derivative's range. With --picture FILE.png it also draws both estimates of the first
derivative of the first data set, with the true derivative, through gnuplot: the whole range,
and below it a close view of the stretch where the two differ most.

Usage: PYTHONPATH=BUILD/python python3 bench/estimate_zigzag.py [--picture docs/FILE.png]
"""
import argparse
import subprocess
import tempfile

import numpy as np

import flexfit


def wave(rng):
    """150 points uniform on [0, 10]: a sine with a trend, sd 0.3."""
    x = np.sort(rng.uniform(0, 10, 150))
    return x, np.sin(x) + 0.3 * x + rng.normal(0, 0.3, x.size), lambda t: np.cos(t) + 0.3


def impact(rng):
    """A damped pulse measured at 130 times rounded to 0.2 (ties), noise growing with time."""
    x = np.round(np.sort(rng.uniform(2, 58, 130)) * 5) / 5
    f = lambda t: -100 * np.exp(-((t - 20) / 6) ** 2) + 40 * np.exp(-((t - 30) / 5) ** 2)
    return x, f(x) + rng.normal(0, 5 + 0.4 * x, x.size), None


def growth(rng):
    """A logistic growth curve on 300 points in two dense clusters and a sparse middle."""
    x = np.sort(np.concatenate([rng.uniform(0, 3, 140), rng.uniform(3, 7, 20),
                                rng.uniform(7, 10, 140)]))
    return x, 50 / (1 + np.exp(-(x - 5))) + rng.normal(0, 1.5, x.size), None


def decay(rng):
    """An exponential decay on 1000 points with close pairs (gaps of 1e-6)."""
    base = np.sort(rng.uniform(0, 5, 500))
    x = np.sort(np.concatenate([base, base + 1e-6]))
    return x, 10 * np.exp(-x) + rng.normal(0, 0.2, x.size), None


DATA = [("wave, n = 150", wave), ("pulse with ties, 130 obs.", impact),
        ("logistic, clusters, n = 300", growth), ("decay, close pairs, n = 1000", decay)]


def extrema(v):
    """Interior local extrema of a sequence: sign changes of its nonzero steps."""
    steps = np.sign(np.diff(v))
    steps = steps[steps != 0]
    return int(np.count_nonzero(steps[1:] != steps[:-1]))


def estimates(x, y, k):
    interpolant = flexfit.smooth(x, y, derivative=k)
    spline = flexfit.smooth(x, y, derivative=k, estimate="spline")
    assert interpolant.spar == spline.spar  # one fit, two estimates of its derivative
    return interpolant, spline


def picture(path, name, x, y, truth):
    interpolant, spline = estimates(x, y, 1)
    fine = np.linspace(x[0], x[-1], 2000)
    own = spline.evaluate(fine, derivative=1)
    # The close view: the 1.5 units of x around the largest difference.
    centre = interpolant.x[np.argmax(np.abs(interpolant.estimate - spline.estimate))]
    lo = min(max(centre - 0.75, x[0]), x[-1] - 1.5)
    with tempfile.TemporaryDirectory() as folder:
        points, curves = f"{folder}/points.dat", f"{folder}/curves.dat"
        np.savetxt(points, np.column_stack([interpolant.x, interpolant.estimate]))
        np.savetxt(curves, np.column_stack([fine, own.estimate, truth(fine)]))
        lines = f"""plot "{curves}" using 1:3 with lines lw 2 lc rgb "#999999" title "true derivative", \\
     "{points}" using 1:2 with linespoints pt 7 ps 0.6 lw 1 lc rgb "#d62728" \\
         title "the interpolant's estimate (the default), at the points", \\
     "{curves}" using 1:2 with lines lw 2.5 lc rgb "#1f77b4" \\
         title "the spline's own derivative (estimate=\\"spline\\"), at any x"
"""
        script = f"""
set terminal pngcairo size 900,900 font ",11"
set output "{path}"
set multiplot layout 2,1 title "First derivative of one GCV fit ({name}), the two estimates"
set xlabel "x"
set ylabel "derivative"
set key bottom left
set object 1 rect from {lo},graph 0 to {lo + 1.5},graph 1 fc rgb "#eeeeee" fs solid behind
{lines}
unset object 1
set title "close view of x = {lo:.2f} to {lo + 1.5:.2f}"
set xrange [{lo}:{lo + 1.5}]
set key top right
{lines}
unset multiplot
"""
        subprocess.run(["gnuplot"], input=script, text=True, check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--picture", help="draw the first data set's first derivatives here")
    a = parser.parse_args()
    print(f"{'data set':30} {'k':>2} {'extrema: interpolant':>21} {'spline':>7}"
          f" {'largest difference / range':>27}")
    for name, make in DATA:
        x, y, _ = make(np.random.default_rng(7))
        for k in (1, 2, 3):
            interpolant, spline = estimates(x, y, k)
            spread = np.ptp(spline.estimate)
            gap = np.max(np.abs(interpolant.estimate - spline.estimate)) / spread
            print(f"{name:30} {k:>2} {extrema(interpolant.estimate):>21}"
                  f" {extrema(spline.estimate):>7} {gap:>26.1%}")
    if a.picture:
        name, make = DATA[0]
        picture(a.picture, name, *make(np.random.default_rng(7)))


if __name__ == "__main__":
    main()
