#!/usr/bin/env python3
"""Prints the fitted spline's benchmarks as ratios, from one run of spline_bench (its JSON, any
repetitions: the medians are compared): BM_SplineLimits and BM_SplineLimitsBayes against
BM_Fit/1 (the fit alone, the same data and SPAR), BM_Evaluate (at 10 n points) against
BM_SplineLimits, and each one's time per point at the largest n against that at the smallest.

Usage: spline_ratios.py RUN.json   (RUN.json from spline_bench --benchmark_out=RUN.json)"""
import json
import statistics
import sys

SCALE = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    times = {}
    for b in json.load(open(sys.argv[1]))["benchmarks"]:
        if b.get("run_type", "iteration") != "iteration":
            continue
        name = b.get("run_name", b["name"])
        times.setdefault(name, []).append(b["cpu_time"] * SCALE[b["time_unit"]])
    ms = {k: statistics.median(v) for k, v in times.items()}
    cases = sorted({tuple(int(v) for v in k.split("/")[-2:]) for k in ms})
    print(f"{'NORDER':>6} {'n':>7} {'fit ms':>9} {'limits ms':>10} {'/ fit':>6} {'bayes / fit':>12}"
          f" {'evaluate ms':>12} {'/ limits':>9}")
    for m, n in cases:
        fit, lim = ms.get(f"BM_Fit/1/{m}/{n}"), ms.get(f"BM_SplineLimits/{m}/{n}")
        bay, ev = ms.get(f"BM_SplineLimitsBayes/{m}/{n}"), ms.get(f"BM_Evaluate/{m}/{n}")
        if None in (fit, lim, bay, ev):
            continue
        print(f"{m:>6} {n:>7} {fit:9.3f} {lim:10.3f} {lim / fit:6.2f} {bay / fit:12.2f}"
              f" {ev:12.3f} {ev / lim:9.2f}")
    print()
    print(f"{'benchmark':22} {'NORDER':>6} {'per point, largest n / smallest':>32}")
    for family in ("BM_Fit/1", "BM_SplineLimits", "BM_SplineLimitsBayes", "BM_Evaluate"):
        for m in sorted({c[0] for c in cases}):
            ns = sorted(n for mm, n in cases if mm == m and f"{family}/{m}/{n}" in ms)
            if len(ns) < 2:
                continue
            small, large = ns[0], ns[-1]
            ratio = (ms[f"{family}/{m}/{large}"] / large) / (ms[f"{family}/{m}/{small}"] / small)
            print(f"{family:22} {m:>6} {ratio:32.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
