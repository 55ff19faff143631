"""Compares SMOOTH's NORDER 2 fits with scipy.interpolate.make_smoothing_spline.

That spline minimises sum w_i (y_i - g(x_i))^2 + lam * integral g''^2; with w_i = 1 / W(i)
and lam = SPAR it is SMOOTH's fit, so the values at the abscissae must agree.
A "set" gives W itself. A "ties" set gives the count k of observations merged into each
point by the program's own merge instead: the mean of k observations must weigh k, so the fit
must equal SciPy's with w_i = k, as the same spline fitted to every observation would be.
Usage: scipy_check.py <path of scipy_fit_print>
"""
import subprocess
import sys

import numpy as np
from scipy.interpolate import make_smoothing_spline

TOLERANCE = 1e-10  # relative to the largest |y| of the set


def main():
    out = subprocess.run([sys.argv[1]], check=True, capture_output=True, text=True).stdout
    lines = out.splitlines()
    sets = 0
    worst = 0.0
    i = 0
    while i < len(lines):
        head = lines[i].split()
        if head[0] not in ("set", "ties"):
            print("unexpected line:", lines[i])
            return 1
        n, spar = int(head[1]), float(head[2])
        rows = np.array([[float(v) for v in line.split()] for line in lines[i + 1:i + 1 + n]])
        x, w, y, fitted = rows.T
        weights = w if head[0] == "ties" else 1.0 / w
        g = make_smoothing_spline(x, y, w=weights, lam=spar)(x)
        err = np.max(np.abs(g - fitted)) / np.max(np.abs(y))
        print(f"{head[0]} n={n} SPAR={spar:g}: max |scipy - SMOOTH| / max|y| = {err:.3e}")
        worst = max(worst, err)
        sets += 1
        i += 1 + n
    if sets == 0:
        print("no data sets")
        return 1
    print(f"{sets} sets, worst {worst:.3e}, tolerance {TOLERANCE:g}")
    return 0 if worst <= TOLERANCE else 1


if __name__ == "__main__":
    sys.exit(main())
