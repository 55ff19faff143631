#!/usr/bin/env python3
"""Fits many series with flexfit on a Dask cluster: a local one by default, or the cluster
whose scheduler --scheduler names.

The series come from one text file (--input) of lines "SERIES X Y", SERIES a name without
blanks, the lines of a series in any order, a missing Y written as nan; or --generate N makes N
series (the default: 10,000). Each is fitted by flexfit.smooth with the options given, and the
results go to one .npz file (--output): the series' names, their df, spar, gcv and cv, and for
each series its distinct x, its estimate (and lower and upper with --t) one after another, with
offsets: series k holds the values offsets[k]:offsets[k + 1].

    python3 many_series.py --output fits.npz
    python3 many_series.py --input series.txt --derivative 1 --t 2 --output slopes.npz
    python3 many_series.py --scheduler tcp://scheduler:8786 --output fits.npz

A cluster's workers must import flexfit as this machine does (Debian's python3-flexfit).
"""
import argparse
import collections

import numpy as np


def generated(count, seed=20240101):
    """count series of 50 to 150 points each: a wave of its own with noise, at uneven x."""
    series = []
    for k in range(count):
        rng = np.random.default_rng(seed + k)
        x = np.sort(rng.uniform(0, 10, rng.integers(50, 151)))
        y = np.sin(x * (0.5 + k % 7 / 4)) + 0.1 * x + rng.normal(0, 0.3, x.size)
        series.append((f"s{k}", x, y))
    return series


def read_series(path):
    """The series of a file of "SERIES X Y" lines, in the order they first appear."""
    values = collections.OrderedDict()
    with open(path) as f:
        for number, line in enumerate(f, 1):
            fields = line.split()
            if not fields:
                continue
            if len(fields) != 3:
                raise SystemExit(f"{path}, line {number}: not SERIES X Y: {line.rstrip()}")
            values.setdefault(fields[0], []).append((float(fields[1]), float(fields[2])))
    return [(name, np.array([p[0] for p in pairs]), np.array([p[1] for p in pairs]))
            for name, pairs in values.items()]


def fit_batch(batch, options):
    """Runs on a worker: the fits of a batch of series, as plain values."""
    import flexfit

    results = []
    for name, x, y in batch:
        fit = flexfit.smooth(x, y, **options)
        results.append((name, fit.df, fit.spar, fit.gcv, fit.cv, fit.x, fit.estimate, fit.lower,
                        fit.upper))
    return results


def fit_all(client, series, options, batch_size=100):
    """Every series fitted on the cluster, in batches; the results in the order of the series."""
    batches = [series[i:i + batch_size] for i in range(0, len(series), batch_size)]
    futures = client.map(fit_batch, batches, options=options, pure=False)
    return [result for batch in client.gather(futures) for result in batch]


def save(path, results, limits):
    offsets = np.cumsum([0] + [r[5].size for r in results])
    arrays = {"names": np.array([r[0] for r in results]),
              "df": np.array([r[1] for r in results]), "spar": np.array([r[2] for r in results]),
              "gcv": np.array([r[3] for r in results]), "cv": np.array([r[4] for r in results]),
              "offsets": offsets, "x": np.concatenate([r[5] for r in results]),
              "estimate": np.concatenate([r[6] for r in results])}
    if limits:
        arrays["lower"] = np.concatenate([r[7] for r in results])
        arrays["upper"] = np.concatenate([r[8] for r in results])
    np.savez(path, **arrays)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    source = parser.add_mutually_exclusive_group()
    source.add_argument("--input", help='a file of lines "SERIES X Y"')
    source.add_argument("--generate", type=int, default=10000, metavar="N",
                        help="fit N generated series (default 10000)")
    parser.add_argument("--output", required=True, help="the .npz file of the results")
    parser.add_argument("--scheduler", help="address of a Dask scheduler (default: a local "
                                            "cluster on this machine)")
    parser.add_argument("--workers", type=int, help="workers of the local cluster (default: "
                                                    "one a core)")
    parser.add_argument("--derivative", type=int, default=0)
    parser.add_argument("--method", default="gcv", choices=["spar", "df", "gcv", "cv"])
    parser.add_argument("--spar", type=float)
    parser.add_argument("--df", type=float)
    parser.add_argument("--t", type=float)
    args = parser.parse_args()

    from dask.distributed import Client, LocalCluster

    series = read_series(args.input) if args.input else generated(args.generate)
    options = {"derivative": args.derivative, "method": args.method, "spar": args.spar,
               "df": args.df, "t": args.t}
    if args.scheduler:
        client = Client(args.scheduler)
    else:
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1,
                               dashboard_address=None)
        client = Client(cluster)
    with client:
        results = fit_all(client, series, options)
    save(args.output, results, args.t is not None)
    print(f"{len(results)} series fitted, results in {args.output}")


if __name__ == "__main__":
    main()
