"""Runs the R tests' table of calls through the Python module (see test-python.R).

Arguments: the mode ("basic": the fit's fields of every version of the module; "full": also
the estimate kind, the standard errors and an evaluation of each fit), the data (little-endian
doubles: n, x[n], y[n], then the evaluation points), the calls (one a line: method derivative t
estimate value, NA for no t) and the output file: for each call the fit's fields, the search's
end (its index in ENDS) and other minima (df, criterion, spar, row by row), then in full mode
se and the evaluation's fields, each as its length then its values, doubles.
"""

import sys

import numpy as np

import flexfit

ENDS = ["none", "minimum", "interpolation", "polynomial"]


def main(mode, data_path, calls_path, out_path):
    full = mode == "full"
    d = np.fromfile(data_path, dtype="<f8")
    n = int(d[0])
    x, y, at = d[1 : 1 + n], d[1 + n : 1 + 2 * n], d[1 + 2 * n :]
    out = []

    def put(value):
        a = np.array([], dtype="<f8") if value is None else np.atleast_1d(np.asarray(value, "<f8"))
        out.extend([np.array([a.size], "<f8"), a])

    with open(calls_path) as calls:
        for line in calls:
            method, derivative, t, estimate, value = line.split()
            kw = {"derivative": int(derivative), "method": method}
            if full:
                kw["estimate"] = estimate
            if method in ("spar", "df"):
                kw[method] = float(value)
            if t != "NA":
                kw["t"] = float(t)
            f = flexfit.smooth(x, y, **kw)
            for field in ("fitted", "leverages", "estimate", "lower", "upper", "df", "spar", "gcv",
                          "cv", "residual_df"):
                put(getattr(f, field))
            put(ENDS.index(f.search.end))
            put([value for minimum in f.search.other_minima for value in minimum])
            if full:
                put(f.se)
                e = f.evaluate(at, t=2.0, band="bayesian", variance="residual")
                for field in ("estimate", "se", "lower", "upper"):
                    put(getattr(e, field))
    np.concatenate(out).astype("<f8").tofile(out_path)


if __name__ == "__main__":
    main(*sys.argv[1:5])
