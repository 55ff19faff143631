#!/usr/bin/env python3
"""CPU time of flexfit.smooth(x, y, estimate="spline", t=2) on the bench data: NORDER 2, GCV, the
fitted spline with its limits (sampling kind, sigma^2 = CV) at the data points.

Usage: python3 time_flexfit_spline.py SECONDS FILE...   (each FILE written by write_bench_data)
For each file prints one line "ours <n> <ms per call> <calls> <df>". Calls repeat until SECONDS
of CPU time are used, after one untimed call.
"""
import sys
import time

import numpy as np

import flexfit


def call(x, y):
    return flexfit.smooth(x, y, estimate="spline", t=2)


def main():
    budget = float(sys.argv[1])
    for path in sys.argv[2:]:
        v = np.fromfile(path, dtype="<f8")
        n = v.size // 2
        x, y = v[:n].copy(), v[n:].copy()
        once = call(x, y)
        if not (np.all(np.isfinite(once.se)) and np.all(once.lower <= once.upper)):
            sys.exit("flexfit gave limits that are not finite")
        calls = 0
        start = time.process_time()
        while True:
            call(x, y)
            calls += 1
            used = time.process_time() - start
            if used >= budget:
                break
        print(f"ours {n} {used / calls * 1000:.6g} {calls} {once.df:.6g}", flush=True)


if __name__ == "__main__":
    main()
