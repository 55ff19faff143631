#!/usr/bin/env python3
"""Coverage of the fitted spline's pointwise 95 % bands, by simulation: a known curve, noise of
known sd, many draws, each fitted by GCV with estimate="spline" at the program's NORDER
(derivative + 2), its bands from fit.evaluate at the data points.

For each n, derivative k, band kind (sampling, bayesian) and sigma (known: the band's variance
factor times the true sigma^2; cv and residual: the library's estimates), the band is
estimate -/+ 1.96 se. At each point the coverage is the share of draws whose band holds the
target; shown are the lowest and highest of the points' coverages and their mean, for two
targets: the true derivative f^(k)(x), and the mean of the estimate at the SPAR the draw's GCV
chose (the estimate is linear in y at a given SPAR, so that mean is the same spline fitted to
the noise-free f(x) at that SPAR): the band's own claim, which leaves the smoothing's bias out.

With --fixed-spar every draw is fitted at one SPAR instead (where GCV put it for a first,
separate draw): the estimate is then linear in y, and the sampling band with the known sigma
should cover the estimate's mean at the nominal rate at every point, up to the simulation's
own error (0.7 % at 1000 draws).

Usage: PYTHONPATH=BUILD/python python3 bench/spline_coverage.py [--draws 1000] [--sizes 200,1000]
       [--jobs 3] [--markdown] [--fixed-spar]
The design (x uniform on [0, 1], drawn once per n) and the noise come from fixed seeds, so a run
is repeatable. 1000 draws at n = 200 and 1000 take some minutes on 3 cores.
"""
import argparse
import math
import multiprocessing
import sys

import numpy as np

import flexfit

SIGMA = 0.3
Z = 1.96  # two-sided 95 % of the normal; the t quantile for >= 180 residual DF differs by < 1 %
DERIVATIVES = (0, 1, 2, 3)
BANDS = ("sampling", "bayesian")
SIGMAS = ("known", "cv", "residual")
TWO_PI = 2 * math.pi


def curve(x, k):
    """f(x) = sin(2 pi x) + x^2 and its k-th derivative."""
    s, c = np.sin(TWO_PI * x), np.cos(TWO_PI * x)
    if k == 0:
        return s + x * x
    if k == 1:
        return TWO_PI * c + 2 * x
    if k == 2:
        return -TWO_PI**2 * s + 2
    if k == 3:
        return -TWO_PI**3 * c
    raise ValueError(k)


def design(n):
    return np.sort(np.random.default_rng(1000 + n).uniform(0, 1, n))


def noisy(x, n, draw):
    return curve(x, 0) + np.random.default_rng([n, draw]).normal(0, SIGMA, n)


def fixed_spars(n):
    """SPAR of each derivative where GCV puts it for a draw of its own."""
    x = design(n)
    return {k: flexfit.smooth(x, noisy(x, n, 10**6), derivative=k).spar for k in DERIVATIVES}


def one_draw(args):
    """Estimates and band half-widths of every (k, band, sigma) for one draw."""
    n, draw, spars = args
    x = design(n)
    y = noisy(x, n, draw)
    out = {}
    for k in DERIVATIVES:
        if spars is None:
            fit = flexfit.smooth(x, y, derivative=k, estimate="spline")
        else:
            fit = flexfit.smooth(x, y, derivative=k, method="spar", spar=spars[k],
                                 estimate="spline")
        mean = flexfit.smooth(x, curve(x, 0), derivative=k, method="spar", spar=fit.spar,
                              estimate="spline")
        out[(k, "mean")] = mean.estimate
        for band in BANDS:
            for variance in ("cv", "residual"):
                e = fit.evaluate(x, derivative=k, t=Z, band=band, variance=variance)
                out[(k, band, variance)] = e.se * Z
            # The factor times the known variance: the cv band's se over the cv's root.
            out[(k, band, "known")] = out[(k, band, "cv")] / math.sqrt(fit.cv) * SIGMA
        out[(k, "estimate")] = fit.estimate
    return out


def simulate(n, draws, jobs, fixed):
    spars = fixed_spars(n) if fixed else None
    with multiprocessing.Pool(jobs) as pool:
        results = pool.map(one_draw, [(n, d, spars) for d in range(draws)], chunksize=10)
    x = design(n)
    rows = []
    for k in DERIVATIVES:
        estimates = np.stack([r[(k, "estimate")] for r in results])
        targets = {"true": curve(x, k), "mean": np.stack([r[(k, "mean")] for r in results])}
        for band in BANDS:
            for sigma in SIGMAS:
                half = np.stack([r[(k, band, sigma)] for r in results])
                cells = []
                for name in ("true", "mean"):
                    inside = np.abs(estimates - targets[name]) <= half
                    share = inside.mean(axis=0)
                    cells.append((share.min(), share.max(), share.mean()))
                rows.append((n, k, band, sigma, cells))
    return rows


def percent(v):
    return f"{100 * v:.1f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--draws", type=int, default=1000)
    parser.add_argument("--sizes", default="200,1000")
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--markdown", action="store_true", help="a table for the README")
    parser.add_argument("--fixed-spar", action="store_true",
                        help="every draw at one SPAR instead of its own GCV choice")
    a = parser.parse_args()
    sizes = [int(v) for v in a.sizes.split(",")]
    chosen = "one fixed SPAR" if a.fixed_spar else "GCV"
    print(f"f(x) = sin(2 pi x) + x^2 on [0, 1], sd {SIGMA}, {a.draws} draws, {chosen}, NORDER k + 2, "
          f"bands -/+ {Z} se; coverage in %: lowest..highest point (mean over the points)")
    if a.markdown:
        print("\n| n | k | band | sigma^2 | of the true derivative | of the estimate's mean |")
        print("|---|---|---|---|---|---|")
    else:
        print(f"{'n':>5} {'k':>2} {'band':>9} {'sigma':>9} {'true derivative':>24}"
              f" {'mean of the estimate':>24}")
    for n in sizes:
        for n_, k, band, sigma, cells in simulate(n, a.draws, a.jobs, a.fixed_spar):
            text = [f"{percent(lo)}..{percent(hi)} ({percent(mean)})" for lo, hi, mean in cells]
            if a.markdown:
                print(f"| {n_} | {k} | {band} | {sigma} | {text[0]} | {text[1]} |")
            else:
                print(f"{n_:>5} {k:>2} {band:>9} {sigma:>9} {text[0]:>24} {text[1]:>24}")
            sys.stdout.flush()


if __name__ == "__main__":
    main()
