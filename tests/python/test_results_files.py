"""flexfit.smooth against the program's results files: for the same data and answers, the
library's arrays, written by the program's own writer, are the results file's lines byte for
byte. On the example data (heights with missing values and repeated ages) and on a larger data
set with ties and missing values, for derivative orders 0, 2 and 4, each method, with and
without t; then a second analysis whose search starts from the first one's SPAR; the same with
--estimate=spline against estimate="spline", and --estimate=interpolant as the program without
it; and read_results on the files the program wrote."""
import itertools
import math
import os
import shutil

import numpy as np
import pytest

import flexfit
import program_session as ps

GROWTH = os.path.join(ps.SOURCE_DIR, "examples", "growth.dat")


def tied_data(folder):
    """45 records at 32 distinct x (ties of 2 to 4), in scrambled order, every ninth y missing."""
    rng = np.random.default_rng(18)
    distinct = np.sort(rng.uniform(0, 30, 32))
    x = np.concatenate([distinct, distinct[::3], distinct[1::7]])
    rng.shuffle(x)
    y = np.round(np.cos(x / 5) * 10 + rng.normal(0, 1.5, x.size), 4)
    y[::9] = ps.MISSING
    path = os.path.join(folder, "tied.dat")
    ps.write_data(path, x, [y])
    return path


DATA = ["growth", "tied"]
ORDERS = [0, 2, 4]
METHODS = [("spar", {"spar": 0.5}), ("df", {"df": 7.5}), ("gcv", {}), ("cv", {})]
T_VALUES = [None, 2.201]


@pytest.fixture(scope="module")
def folder(tmp_path_factory):
    path = tmp_path_factory.mktemp("results")
    shutil.copy(GROWTH, path / "growth.dat")
    tied_data(str(path))
    return path


def library_lines(fit, order):
    """The library's values in the results file's layout."""
    if order == 0:
        lower = fit.fitted if fit.lower is None else fit.lower
        upper = fit.fitted if fit.upper is None else fit.upper
        return ps.fields(fit.x, fit.y, fit.fitted, lower, upper)
    lower = fit.estimate if fit.lower is None else fit.lower
    upper = fit.estimate if fit.upper is None else fit.upper
    return ps.fields(fit.x, fit.estimate, lower, upper)


@pytest.mark.parametrize("data,order,method,t",
                         itertools.product(DATA, ORDERS, METHODS, T_VALUES),
                         ids=lambda v: v[0] if isinstance(v, tuple) else str(v))
def test_library_equals_results_file(folder, data, order, method, t):
    name, value = method
    output = f"{data}_{order}_{name}_{t}.txt"
    analysis = {"y": 1, "order": order, "method": name, "t": t, "output": output, **value}
    ps.run_program(folder, f"{data}.dat", 2 if data == "growth" else 1, [analysis])
    x, ys = ps.read_data(folder / f"{data}.dat", 2 if data == "growth" else 1)
    fit = flexfit.smooth(x, ys[0], derivative=order, method=name, t=t, **value)
    assert library_lines(fit, order) == ps.result_lines(folder / output)


def test_second_analysis_starts_from_the_first_spar(folder):
    """The program's second search starts from the SPAR of the first fit; spar= does that."""
    analyses = [{"order": 1, "method": "gcv", "output": "first.txt"},
                {"order": 3, "method": "cv", "t": 2.0, "output": "second.txt"}]
    ps.run_program(folder, "tied.dat", 1, analyses)
    x, (y,) = ps.read_data(folder / "tied.dat", 1)
    first = flexfit.smooth(x, y, derivative=1)
    second = flexfit.smooth(x, y, derivative=3, method="cv", spar=first.spar, t=2.0)
    assert library_lines(second, 3) == ps.result_lines(folder / "second.txt")
    fresh = flexfit.smooth(x, y, derivative=3, method="cv", t=2.0)
    assert fresh.spar != second.spar  # so the start does matter here


SPLINE_ORDERS = [0, 1, 3]
SPLINE_METHODS = [("spar", {"spar": 0.5}), ("gcv", {})]


@pytest.mark.parametrize("data,order,method,t",
                         itertools.product(DATA, SPLINE_ORDERS, SPLINE_METHODS, T_VALUES),
                         ids=lambda v: v[0] if isinstance(v, tuple) else str(v))
def test_spline_estimate_equals_results_file(folder, data, order, method, t):
    name, value = method
    output = f"spline_{data}_{order}_{name}_{t}.txt"
    analysis = {"y": 1, "order": order, "method": name, "t": t, "output": output, **value}
    y_count = 2 if data == "growth" else 1
    ps.run_program(folder, f"{data}.dat", y_count, [analysis], ["--estimate=spline"])
    x, ys = ps.read_data(folder / f"{data}.dat", y_count)
    fit = flexfit.smooth(x, ys[0], derivative=order, method=name, t=t, estimate="spline", **value)
    assert library_lines(fit, order) == ps.result_lines(folder / output)


def test_spline_estimate_in_a_second_analysis(folder):
    """Every analysis of the run gives the spline's estimate, the second search starting from
    the first one's SPAR as always."""
    analyses = [{"order": 2, "method": "cv", "t": 1.96, "output": "spline_first.txt"},
                {"order": 1, "method": "gcv", "t": 2.0, "output": "spline_second.txt"}]
    ps.run_program(folder, "tied.dat", 1, analyses, ["--estimate=spline"])
    x, (y,) = ps.read_data(folder / "tied.dat", 1)
    first = flexfit.smooth(x, y, derivative=2, method="cv", t=1.96, estimate="spline")
    second = flexfit.smooth(x, y, derivative=1, spar=first.spar, t=2.0, estimate="spline")
    assert library_lines(first, 2) == ps.result_lines(folder / "spline_first.txt")
    assert library_lines(second, 1) == ps.result_lines(folder / "spline_second.txt")
    interpolant = flexfit.smooth(x, y, derivative=1, spar=first.spar, t=2.0)
    assert library_lines(interpolant, 1) != ps.result_lines(folder / "spline_second.txt")


def test_estimate_interpolant_is_the_program_without_the_option(folder):
    analyses = [{"order": 1, "method": "gcv", "t": 2.0, "output": "plain.txt"},
                {"order": 0, "method": "df", "df": 6.0, "t": 2.0, "output": "plain0.txt"}]
    plain = ps.run_program(folder, "tied.dat", 1, analyses)
    for a in analyses:
        a["output"] = "named_" + a["output"]
    named = ps.run_program(folder, "tied.dat", 1, analyses, ["--estimate=interpolant"])
    assert named == plain
    for name in ["plain.txt", "plain0.txt"]:
        assert (folder / name).read_bytes() == (folder / ("named_" + name)).read_bytes()


def test_read_results_reads_the_programs_files(folder):
    """Every column by the program's reading rules: 16 digits, D exponents, nan."""
    x = np.array([1.25e7, 1.5e7, 1.75e7, 2.0e7, 2.25e7, 2.5e7, 2.75e7])
    y = np.array([1234567.5, 2345678.25, 0.000123, 4.5, 5678901.75, 3.0, 1.0])
    ps.write_data(folder / "far.dat", x, [y])
    analyses = [{"order": 0, "method": "spar", "spar": 0.5, "output": "far_curve.txt"},
                {"order": 1, "method": "gcv", "output": "far_slope.txt"}]
    ps.run_program(folder, "far.dat", 1, analyses)

    curve = flexfit.read_results(str(folder / "far_curve.txt"))
    assert list(curve) == ["X", "Y", "PRED", "LOWER", "UPPER"]
    fit = flexfit.smooth(x, y, method="spar", spar=0.5)
    np.testing.assert_array_equal(curve["X"], fit.x)  # 1.25e7 written as 1.250000000000000D+007
    np.testing.assert_allclose(curve["Y"], fit.y, rtol=1e-15)
    np.testing.assert_allclose(curve["PRED"], fit.fitted, rtol=1e-14)

    slope = flexfit.read_results(folder / "far_slope.txt")  # a path object serves too
    assert list(slope) == ["X", "DERIV", "LOWER", "UPPER"]
    assert all(math.isnan(v) for v in slope["DERIV"])  # 7 points are too few at NORDER 3
    assert all(arr.dtype == np.float64 for arr in slope.values())


def test_read_results_refuses_what_is_no_results_file(folder):
    (folder / "other.txt").write_text("a b c\n1 2 3\n")
    with pytest.raises(ValueError, match="is not a results file"):
        flexfit.read_results(folder / "other.txt")
    with pytest.raises(FileNotFoundError):
        flexfit.read_results(folder / "missing.txt")
    # Endless or merely too long: refused after 1 MiB, as flexfit-plot refuses it.
    (folder / "long.txt").write_text("  X DERIV LOWER  UPPER\n" + "1 2 3 4\n" * 150000)
    for endless in ["/dev/zero", folder / "long.txt"]:
        with pytest.raises(ValueError, match="is not a results file: it is larger than 1 MiB"):
            flexfit.read_results(endless)
