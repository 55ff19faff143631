"""flexfit.smooth's search for spar: any start ends where the default start ends, in the module
and in the program's second analysis, and fit.search says how the search ended."""
import math
import re

import numpy as np
import pytest

import flexfit
import program_session as ps


def sine_trend():
    x = np.linspace(0, 10, 50)
    return x, np.sin(x) + 0.3 * x + np.random.default_rng(1).normal(0, 0.2, x.size)


def t_of(spar, usual_spar):
    """The search variable's distance from the usual fit's: SPAR moves by 16^6 a unit of t."""
    return math.log(spar / usual_spar) / (6 * 2.772588968276978)


@pytest.mark.parametrize("method, extra", [("gcv", {}), ("cv", {}), ("df", {"df": 5.0})])
@pytest.mark.parametrize("start", [1e30, 1e100, 1e-6, 1e-300])
def test_any_start_ends_where_the_default_start_ends(method, extra, start):
    x, y = sine_trend()
    usual = flexfit.smooth(x, y, method=method, **extra)
    fit = flexfit.smooth(x, y, method=method, spar=start, **extra)
    assert math.isfinite(fit.gcv) and math.isfinite(fit.cv) and fit.df < x.size
    # Both within the minimiser's tolerance (1e-3 in t) of the same point.
    assert abs(t_of(fit.spar, usual.spar)) < 2e-3
    assert fit.search.end == usual.search.end == "minimum"
    if method == "df":
        assert fit.df == pytest.approx(5.0, abs=0.02)
    else:
        criterion = fit.gcv if method == "gcv" else fit.cv
        assert criterion == pytest.approx(usual.gcv if method == "gcv" else usual.cv, rel=1e-5)


def test_the_program_second_analysis_starts_from_the_first_spar_and_still_reaches_the_target(
        tmp_path):
    x, y = sine_trend()
    ps.write_data(tmp_path / "sine.dat", x, [y])
    analyses = [{"order": 0, "method": "spar", "spar": 1e60, "output": "first.txt"},
                {"order": 0, "method": "df", "df": 5.0, "output": "second.txt"}]
    screen = ps.run_program(tmp_path, "sine.dat", 1, analyses).decode()
    shown = [float(v) for v in re.findall(r"Smoother DF = +([0-9.]+)", screen)]
    assert len(shown) == 2
    # The program reads its data with 10 digits, so its fit is compared on the file's values.
    x10, (y10,) = ps.read_data(tmp_path / "sine.dat", 1)
    usual = flexfit.smooth(x10, y10, method="df", df=5.0)
    assert shown[0] == pytest.approx(2.0, abs=1e-4)
    assert shown[1] == pytest.approx(usual.df, abs=0.02)
    assert shown[1] == pytest.approx(5.0, abs=0.02)


def test_search_reports_each_kind_of_end():
    x, y = sine_trend()
    fixed = flexfit.smooth(x, y, method="spar", spar=0.1)
    assert fixed.search.end == "none" and fixed.search.other_minima == []

    # GCV's lowest point lies inside; it also falls towards interpolation to a local minimum
    # there, which is reported.
    usual = flexfit.smooth(x, y)
    assert usual.search.end == "minimum"
    assert len(usual.search.other_minima) >= 1
    df, criterion, spar = usual.search.other_minima[0]
    assert criterion > usual.gcv and spar > 0 and df <= x.size
    criteria = [m[1] for m in usual.search.other_minima]
    assert criteria == sorted(criteria)
    again = flexfit.smooth(x, y, method="spar", spar=spar)
    assert again.gcv == pytest.approx(criterion, rel=1e-12)

    # A straight line with noise: GCV falls all the way to the polynomial of degree 1.
    line = flexfit.smooth(x, 2 * x + np.random.default_rng(2).normal(0, 1, x.size))
    assert line.search.end == "polynomial"
    assert line.df == pytest.approx(2.0, abs=2e-6)

    # Exact values of a smooth curve: GCV falls to interpolation, and the fit nearest it is
    # returned with its own SPAR.
    exact = flexfit.smooth(x, np.sin(x))
    assert exact.search.end == "interpolation"
    assert x.size - exact.df <= 1e-6 * x.size and exact.spar > 0
    assert math.isfinite(exact.gcv)
    assert flexfit.smooth(x, np.sin(x), method="spar", spar=exact.spar).df == exact.df

    # Method df: the target reached, beyond either end.
    assert flexfit.smooth(x, y, method="df", df=6.0).search.end == "minimum"
    assert flexfit.smooth(x, y, method="df", df=1.0).search.end == "polynomial"
    assert flexfit.smooth(x, y, method="df", df=60.0).search.end == "interpolation"
