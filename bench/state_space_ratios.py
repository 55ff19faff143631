#!/usr/bin/env python3
"""Runs state_space_bench once and prints the state-space fit's times as ratios to the double
Reinsch fit measured in the same run (SMOOTH forced to double, method 1, the same data and SPAR):
with the bands built in the call (as one fit of the dialogue) and with them taken from the work
area (as every trial of a search after the first).

Usage: state_space_ratios.py PATH/TO/state_space_bench [extra benchmark arguments]"""
import json
import re
import subprocess
import sys


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    out = subprocess.run([sys.argv[1], "--benchmark_format=json"] + sys.argv[2:],
                         check=True, capture_output=True, text=True).stdout
    times = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name = re.sub(r"_median$", "", b["name"])
        times[name] = b["real_time"]  # every benchmark reports in microseconds
    print(f"{'NORDER':>6} {'n':>6} {'fit us':>10} {'/ Reinsch':>10} {'/ Reinsch reuse':>16}"
          f" {'wide / fit':>11}")
    for key in sorted((k for k in times if k.startswith("BM_StateSpaceFit/")),
                      key=lambda k: tuple(int(v) for v in k.split("/")[1:])):
        m, n = key.split("/")[1:]
        fit = times[key]
        plain = times.get(f"BM_ReinschDouble/{m}/{n}")
        reuse = times.get(f"BM_ReinschDoubleReuse/{m}/{n}")
        wide = times.get(f"BM_StateSpaceFitWide/{m}/{n}")
        cell = lambda v: f"{fit / v:.2f}" if v else "-"
        print(f"{m:>6} {n:>6} {fit:10.1f} {cell(plain):>10} {cell(reuse):>16}"
              f" {(f'{wide / fit:.1f}' if wide else '-'):>11}")
    for key in sorted(k for k in times if k.startswith("BM_StateSpaceApply/")):
        m, n = key.split("/")[1:]
        per_vector = times[key] / 64
        fit = times.get(f"BM_StateSpaceFit/{m}/{n}")
        prepare = times.get(f"BM_StateSpacePrepare/{m}/{n}")
        print(f"NORDER {m}, n {n}: H v {per_vector:.1f} us per vector"
              + (f", {fit / per_vector:.1f} vectors per fit" if fit else "")
              + (f"; preparing H {prepare / fit:.2f} fits" if fit and prepare else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
