#!/usr/bin/env python3
"""The Python call's overhead over the C++ call: flexfit.smooth (NORDER 2, GCV) on the same data
from Python and from C++ (library_call_time), in one run, the two taken in turns so that both
meet the same load of a shared machine; the shortest call of each is compared.

Usage: PYTHONPATH=BUILD/python python3 bench/python_overhead.py BUILD/bench/library_call_time
"""
import os
import subprocess
import sys
import tempfile
import time

import numpy as np

import flexfit

SIZES = {1000: (15, 20), 100_000: (3, 2)}  # n: rounds, calls a round


def data(n):
    rng = np.random.default_rng(11)
    x = np.sort(rng.uniform(0, n / 10, n))
    return x, np.sin(x / 8) + rng.normal(0, 0.3, n)


def main():
    timer = sys.argv[1]
    print(f"{'n':>8} {'C++ (s)':>12} {'Python (s)':>12} {'overhead':>9}")
    for n, (rounds, calls) in SIZES.items():
        x, y = data(n)
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "xy.bin")
            with open(path, "wb") as f:
                f.write(np.int64(n).tobytes() + x.tobytes() + y.tobytes())
            best_cpp = best_python = float("inf")
            for _ in range(rounds):
                out = subprocess.run([timer, path, str(calls)], capture_output=True, text=True,
                                     check=True).stdout.split()
                best_cpp = min(best_cpp, float(out[0]))
                for _ in range(calls):
                    start = time.perf_counter()
                    fit = flexfit.smooth(x, y)
                    best_python = min(best_python, time.perf_counter() - start)
                assert abs(fit.df - float(out[1])) < 1e-6
        overhead = best_python / best_cpp - 1
        print(f"{n:>8} {best_cpp:>12.6f} {best_python:>12.6f} {overhead:>8.2%}")


if __name__ == "__main__":
    main()
