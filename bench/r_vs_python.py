#!/usr/bin/env python3
"""A call from R against the same call from Python: flexfit() of the R package and
flexfit.smooth on the same data, in one run, call by call (each Python call right after an R one,
made by an R process of its own that makes one call a line it is sent), so that the two of a pair
meet the same load of a shared machine. Two calls: GCV at NORDER 2 (the curve), and the slope of
the fitted spline with its limits (derivative 1, estimate "spline", t 2). Shown: the medians, the
median of the pairs' ratios R / Python, and the ratio of the shortest calls.

Usage: PYTHONPATH=BUILD/python R_LIBS=LIBRARY python3 bench/r_vs_python.py
(LIBRARY holding the R package, as bash scripts/install-r.sh LIBRARY installs it.)
"""
import os
import statistics
import subprocess
import tempfile
import time

import numpy as np

import flexfit

PAIRS = {1000: 200, 100_000: 20}
CALLS = {
    "gcv": ({}, ""),
    "slope": ({"derivative": 1, "estimate": "spline", "t": 2.0},
              ', derivative = 1, estimate = "spline", t = 2'),
}

# The R side: reads x and y, then for each line ("gcv" or "slope") times one call and prints its
# seconds and the fit's DF.
R_TIMER = r"""
args <- commandArgs(TRUE)
suppressMessages(library(flexfit))
con <- file(args[1], "rb")
n <- readBin(con, "integer", size = 8)
x <- readBin(con, "double", n = n)
y <- readBin(con, "double", n = n)
close(con)
calls <- list(%s)
input <- file("stdin")
open(input)
while (length(line <- readLines(input, n = 1L)) > 0L) {
  call <- calls[[line]]
  start <- Sys.time()
  fit <- call()
  took <- as.double(Sys.time() - start, units = "secs")
  cat(sprintf("%%.9f %%.6f\n", took, fit$df))
  flush(stdout())
}
"""


def data(n):
    rng = np.random.default_rng(11)
    x = np.sort(rng.uniform(0, n / 10, n))
    return x, np.sin(x / 8) + rng.normal(0, 0.3, n)


def main():
    if not hasattr(flexfit.Fit, "evaluate"):  # a module without the spline's estimate
        print("(the Python module has no spline estimate: the slope call is left out)")
        del CALLS["slope"]
    print(f"{'call':>6} {'n':>8} {'R (s)':>10} {'Python (s)':>11} {'median pair':>12} "
          f"{'shortest':>9}")
    for n, pairs in PAIRS.items():
        x, y = data(n)
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "xy.bin")
            with open(path, "wb") as f:
                f.write(np.int64(n).tobytes() + x.tobytes() + y.tobytes())
            script = os.path.join(folder, "timer.R")
            with open(script, "w") as f:
                r_calls = ", ".join(f"{name} = function() flexfit(x, y{r_arguments})"
                                    for name, (_, r_arguments) in CALLS.items())
                f.write(R_TIMER % r_calls)
            r = subprocess.Popen(["Rscript", script, path], stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, text=True)
            for name, (kwargs, _) in CALLS.items():
                r_times, python_times = [], []
                for _ in range(pairs):
                    r.stdin.write(name + "\n")
                    r.stdin.flush()
                    seconds, df = (float(v) for v in r.stdout.readline().split())
                    start = time.perf_counter()
                    fit = flexfit.smooth(x, y, **kwargs)
                    python_times.append(time.perf_counter() - start)
                    r_times.append(seconds)
                    assert abs(fit.df - df) < 1e-6
                ratio = statistics.median(a / b for a, b in zip(r_times, python_times))
                shortest = min(r_times) / min(python_times)
                print(f"{name:>6} {n:>8} {statistics.median(r_times):>10.6f} "
                      f"{statistics.median(python_times):>11.6f} {ratio:>12.3f} {shortest:>9.3f}")
            r.stdin.close()
            r.wait()


if __name__ == "__main__":
    main()
