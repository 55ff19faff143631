#!/usr/bin/env python3
"""The Python call's overhead over the C++ call: flexfit.smooth (NORDER 2, GCV) on the same data
from Python and from C++ (library_call_time, a process of its own that makes one call a line it
is sent), in one run, call by call: each Python call right after a C++ one, so that the two of a
pair meet the same load of a shared machine. Shown: the median of the pairs' ratios, and the
ratio of the shortest calls.

Usage: PYTHONPATH=BUILD/python python3 bench/python_overhead.py BUILD/bench/library_call_time
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

import flexfit

PAIRS = {1000: 300, 100_000: 40}  # a call at 1e5 varies by 15 % from one to the next here


def data(n):
    rng = np.random.default_rng(11)
    x = np.sort(rng.uniform(0, n / 10, n))
    return x, np.sin(x / 8) + rng.normal(0, 0.3, n)


def main():
    timer = sys.argv[1]
    print(f"{'n':>8} {'C++ (s)':>10} {'Python (s)':>11} {'median pair':>12} {'shortest':>9}")
    for n, pairs in PAIRS.items():
        x, y = data(n)
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "xy.bin")
            with open(path, "wb") as f:
                f.write(np.int64(n).tobytes() + x.tobytes() + y.tobytes())
            cpp = subprocess.Popen([timer, path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   text=True)
            cpp_times, python_times = [], []
            for _ in range(pairs):
                cpp.stdin.write("call\n")
                cpp.stdin.flush()
                seconds, df = (float(v) for v in cpp.stdout.readline().split())
                start = time.perf_counter()
                fit = flexfit.smooth(x, y)
                python_times.append(time.perf_counter() - start)
                cpp_times.append(seconds)
                assert abs(fit.df - df) < 1e-6
            cpp.stdin.close()
            cpp.wait()
        ratio = statistics.median(p / c for p, c in zip(python_times, cpp_times)) - 1
        shortest = min(python_times) / min(cpp_times) - 1
        print(f"{n:>8} {statistics.median(cpp_times):>10.6f} "
              f"{statistics.median(python_times):>11.6f} {ratio:>11.2%} {shortest:>9.2%}")


if __name__ == "__main__":
    main()
