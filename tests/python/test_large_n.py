"""Large n: 1e5 and 1e6 observations, NORDER 2 with GCV, each in a process of its own, with the
peak memory the call adds growing linearly in n: the same bytes per point at both sizes (within
15 %). The figures are printed (pytest -s shows them)."""
import subprocess
import sys

import pytest

CHILD = r"""
import resource, sys, time
import numpy as np
import flexfit
n = int(sys.argv[1])
rng = np.random.default_rng(5)
x = np.sort(rng.uniform(0, 1000, n))
y = np.sin(x / 30) + rng.normal(0, 0.3, n)
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
start = time.perf_counter()
fit = flexfit.smooth(x, y)
seconds = time.perf_counter() - start
after = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
assert fit.norder == 2 and fit.x.size == n and 2 < fit.df < n, fit
print((after - before) * 1024 / n, seconds, fit.df)
"""


def bytes_per_point(n):
    run = subprocess.run([sys.executable, "-c", CHILD, str(n)], capture_output=True, text=True,
                         check=True)
    per_point, seconds, df = (float(v) for v in run.stdout.split())
    print(f"n = {n}: {per_point:.0f} bytes a point at the peak, {seconds:.1f} s, DF {df:.2f}")
    return per_point


def test_peak_memory_is_linear_in_n():
    small, large = bytes_per_point(100_000), bytes_per_point(1_000_000)
    assert large == pytest.approx(small, rel=0.15)
