"""flexfit.smooth's arguments: every error once in a table, the array-likes it takes, inputs left
as they were, the result's types, and what help() and __version__ show."""
import pydoc
import subprocess

import numpy as np
import pytest

import flexfit
import program_session as ps

RNG = np.random.default_rng(3)
X = np.sort(RNG.uniform(0, 10, 40))
Y = np.cos(X) + RNG.normal(0, 0.2, X.size)
FAR_X = np.arange(12) * 1e100  # fitted, but SPAR (as x^5 at NORDER 3) beyond the doubles
FAR_Y = (np.arange(12) * 7) % 5 + 1.0


def with_nan(values, i):
    values = values.copy()
    values[i] = np.nan
    return values


ERRORS = [
    (ValueError, "x and y differ in length: x has 40 values, y 39", (X, Y[:-1]), {}),
    (ValueError, r"x\[5\] is not finite: nan", (with_nan(X, 5), Y), {}),
    (ValueError, r"y\[2\] is infinite", (X, np.where(np.arange(40) == 2, np.inf, Y)), {}),
    (ValueError, "weights has 3 values, not one per observation", (X, Y),
     {"weights": [1, 2, 3]}),
    (ValueError, r"weights\[0\] is not positive and finite: 0", (X, Y),
     {"weights": np.arange(40.0)}),
    (ValueError, "derivative must be 0 to 8, not 9", (X, Y), {"derivative": 9}),
    (ValueError, "derivative must be an integer, not 1.5", (X, Y), {"derivative": 1.5}),
    (ValueError, "norder is out of range: 10{30}", (X, Y), {"norder": 10**30}),
    (ValueError, "norder must be 0 .* or 2 to 10, not 11", (X, Y), {"norder": 11}),
    (ValueError, r"norder must be 2 to 10 \(None: derivative \+ 2\), not 0", (X, Y),
     {"norder": 0}),
    (ValueError, "method must be one of", (X, Y), {"method": "aic"}),
    (ValueError, 'method "spar" needs spar=', (X, Y), {"method": "spar"}),
    (ValueError, 'method "df" needs df=', (X, Y), {"method": "df"}),
    (ValueError, 'df= is for method "df" only', (X, Y), {"df": 5.0}),
    (ValueError, "spar must be finite and not negative, not -1", (X, Y),
     {"method": "spar", "spar": -1}),
    (ValueError, "spar must be a number, not 'big'", (X, Y), {"spar": "big"}),
    (ValueError, "df must be finite, not inf", (X, Y), {"method": "df", "df": np.inf}),
    (ValueError, "t must be finite and not negative, not -1.96", (X, Y), {"t": -1.96}),
    (ValueError, "t is beyond the range of doubles", (X, Y), {"t": 10**400}),
    (ValueError, "spar is beyond the range of doubles", (X, Y),
     {"method": "spar", "spar": 10**400}),
    (ValueError, "df is beyond the range of doubles", (X, Y), {"method": "df", "df": -10**309}),
    (ValueError, r"x has masked values \(the first at index 3\)",
     (np.ma.masked_array(X, mask=np.arange(40) == 3), Y), {}),
    (ValueError, r"weights has masked values \(the first at index 0\)", (X, Y),
     {"weights": np.ma.masked_array(np.ones(40), mask=np.arange(40) % 9 == 0)}),
    (ValueError, "the limits are formed for norder = derivative [+] 2 only", (X, Y),
     {"t": 2.0, "norder": 4}),
    (ValueError, "x is not an array of numbers", (["a", "b"], [1, 2]), {}),
    (ValueError, "x is not an array of numbers: its dtype is complex128", (X + 1j, Y), {}),
    (ValueError, "y must be one-dimensional, not of 2 dimensions", (X, np.stack([Y, Y])), {}),
    (RuntimeError, r"Nobs < 2\*NORDER \+ 1 \(5 distinct x, NORDER 2\)", (X[:5], Y[:5]), {}),
    (RuntimeError, r"domain failure: Result beyond the range of doubles \(KO-02\)",
     (FAR_X, FAR_Y), {"derivative": 1, "spar": 1.0}),
]


@pytest.mark.parametrize("error,message,args,kwargs", ERRORS, ids=[e[1][:40] for e in ERRORS])
def test_errors(error, message, args, kwargs):
    with pytest.raises(error, match=message):
        flexfit.smooth(*args, **kwargs)


def same_fit(a, b):
    return (a.df == b.df and a.spar == b.spar and np.array_equal(a.x, b.x)
            and np.array_equal(a.estimate, b.estimate)
            and np.array_equal(a.lower, b.lower) and np.array_equal(a.upper, b.upper))


def test_decimals_and_masked_y_are_taken_as_numbers_and_missing_values():
    from decimal import Decimal
    from fractions import Fraction
    want = flexfit.smooth(X, Y, derivative=1, t=2.0)
    for t in [Decimal("2.0"), Fraction(2), np.float32(2)]:
        assert same_fit(flexfit.smooth(X, Y, derivative=1, t=t), want)
    decimal_x = [Decimal(repr(v)) for v in X]  # exactly the doubles of X
    assert same_fit(flexfit.smooth(decimal_x, Y, derivative=1, t=Decimal(2)), want)
    # A masked y is missing: the fit of the observations left.
    keep = np.arange(40) % 6 != 1
    left = flexfit.smooth(X[keep], Y[keep], derivative=1, t=2.0)
    assert same_fit(flexfit.smooth(X, np.ma.masked_array(Y, mask=~keep), derivative=1, t=2.0), left)
    masked_ints = np.ma.masked_array(np.arange(40), mask=~keep)
    assert flexfit.smooth(X, masked_ints).x.size == keep.sum()
    # A masked array with nothing masked is its data.
    assert same_fit(flexfit.smooth(X, np.ma.masked_array(Y), derivative=1, t=2.0), want)


def test_any_array_like_of_numbers_gives_the_same_bits():
    want = flexfit.smooth(X, Y, derivative=1)
    whole = np.round(X * 4)  # whole numbers, with ties
    for x, y in [(list(X), list(Y)),                                  # lists
                 (X.astype(">f8"), Y.astype(">f8")),                  # another byte order
                 (np.repeat(X, 2)[::2], np.stack([Y, Y], 1)[:, 0])]:  # strided views
        fit = flexfit.smooth(x, y, derivative=1)
        np.testing.assert_array_equal(fit.estimate, want.estimate)
    ints = flexfit.smooth(whole.astype(np.int32), Y, derivative=1)
    floats = flexfit.smooth(whole, Y, derivative=1)
    np.testing.assert_array_equal(ints.estimate, floats.estimate)
    small = flexfit.smooth(X.astype(np.float32), Y.astype(np.float32))
    np.testing.assert_array_equal(small.x, X.astype(np.float32).astype(np.float64))


def test_inputs_are_left_as_they_were():
    x, y, w = X.copy(), with_nan(Y, 3), np.full(X.size, 2.0)
    x_before, y_before, w_before = x.copy(), y.copy(), w.copy()
    fit = flexfit.smooth(x, y, weights=w, t=2.0)
    fit.x[:] = 0  # the results are the caller's own arrays
    np.testing.assert_array_equal(x, x_before)
    np.testing.assert_array_equal(y, y_before)  # NaN where it was
    np.testing.assert_array_equal(w, w_before)


def test_results_are_float64_arrays_and_numbers():
    fit = flexfit.smooth(X, Y)
    for name in ["x", "y", "counts", "fitted", "leverages", "estimate"]:
        value = getattr(fit, name)
        assert isinstance(value, np.ndarray) and value.dtype == np.float64 and value.ndim == 1
        assert value.size == X.size
    assert fit.lower is None and fit.upper is None
    assert all(isinstance(getattr(fit, n), float) for n in ["df", "spar", "gcv", "cv",
                                                            "residual_df"])
    assert isinstance(fit.norder, int)
    limits = flexfit.smooth(X, Y, t=1.0)
    assert limits.lower.dtype == np.float64 and limits.upper.size == X.size


def test_help_shows_the_signature_and_version_is_the_programs():
    text = pydoc.render_doc(flexfit.smooth)
    assert 'smooth(x, y, *, derivative=0, method="gcv", spar=None, df=None, norder=None, ' \
           't=None, weights=None, estimate="interpolant")' in text
    assert "read_results(path)" in pydoc.render_doc(flexfit.read_results)
    program = subprocess.run([ps.FLEXFIT, "--version"], capture_output=True, text=True)
    assert program.stdout.strip() == f"flexfit {flexfit.__version__}"
