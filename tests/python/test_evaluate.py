"""The fitted spline's own estimate through Python: smooth(estimate=...), Fit.se and
Fit.evaluate: every argument error once in a table, the results' types, the points kept in
the order given, the fit's own arrays as evaluate gives them, the two kinds of sigma^2 and the
spline's shape beyond the data."""
import pydoc

import numpy as np
import pytest

import flexfit

RNG = np.random.default_rng(23)
X = np.sort(RNG.uniform(0, 10, 60))
Y = np.sin(X) + 0.3 * X + RNG.normal(0, 0.3, X.size)
FIT = flexfit.smooth(X, Y, derivative=1, estimate="spline")  # NORDER 3

ERRORS = [
    ("smooth", {"estimate": "cubic"}, 'estimate must be one of "interpolant", "spline"'),
    ("smooth", {"estimate": None}, "estimate must be one of .* not None"),
    ("smooth", {"estimate": "spline", "derivative": 2, "norder": 2},
     r"derivative must be 0 to 1 \(norder - 1\), not 2"),
    ("evaluate", {"at": [1.0, np.nan]}, r"at\[1\] is not finite: nan"),
    ("evaluate", {"at": [np.inf]}, r"at\[0\] is not finite"),
    ("evaluate", {"at": np.ones((2, 2))}, "at must be one-dimensional"),
    ("evaluate", {"at": ["a"]}, "at is not an array of numbers"),
    ("evaluate", {"derivative": 3}, r"derivative must be 0 to 2 \(norder - 1\), not 3"),
    ("evaluate", {"derivative": -1}, r"derivative must be 0 to 2 \(norder - 1\), not -1"),
    ("evaluate", {"derivative": 1.0}, "derivative must be an integer, not 1.0"),
    ("evaluate", {"t": -2.0}, "t must be finite and not negative, not -2"),
    ("evaluate", {"t": np.nan}, "t must be finite and not negative, not nan"),
    ("evaluate", {"t": "2"}, "t must be a number, not '2'"),
    ("evaluate", {"band": "posterior"}, 'band must be one of "sampling", "bayesian", not'),
    ("evaluate", {"variance": "known"}, 'variance must be one of "cv", "residual", not'),
]


@pytest.mark.parametrize("call,kwargs,message", ERRORS, ids=[e[2][:40] for e in ERRORS])
def test_argument_errors_name_the_argument(call, kwargs, message):
    with pytest.raises(ValueError, match=message):
        if call == "smooth":
            flexfit.smooth(X, Y, **kwargs)
        else:
            kwargs = dict(kwargs)
            FIT.evaluate(kwargs.pop("at", [1.0]), **kwargs)


def test_results_are_arrays_and_none_without_t():
    assert FIT.se is None and FIT.lower is None and FIT.upper is None
    e = FIT.evaluate([0.5, 2.0])
    assert isinstance(e, flexfit.Evaluation)
    assert e.derivative == 1 and isinstance(e.derivative, int)
    assert e.se is None and e.lower is None and e.upper is None
    assert e.x.dtype == np.float64 and e.estimate.dtype == np.float64 and e.estimate.size == 2
    banded = FIT.evaluate(np.array([3, 1, 2]), derivative=2, t=2.0)  # integers are numbers
    assert banded.derivative == 2
    for name in ["x", "estimate", "se", "lower", "upper"]:
        value = getattr(banded, name)
        assert isinstance(value, np.ndarray) and value.dtype == np.float64 and value.size == 3
    assert np.all(banded.se > 0) and np.all(np.isfinite(banded.se))
    empty = FIT.evaluate([], t=1.0)
    assert empty.x.size == 0 and empty.se.size == 0


def test_the_spline_estimate_at_derivative_0_is_the_fitted_values():
    for norder in [2, 3, 6]:
        fit = flexfit.smooth(X, Y, norder=norder, estimate="spline", t=2.0)
        np.testing.assert_array_equal(fit.estimate, fit.fitted)


def test_both_estimates_come_from_one_fit():
    interpolant = flexfit.smooth(X, Y, derivative=1)
    spline = FIT
    for name in ["x", "y", "counts", "fitted", "leverages"]:
        np.testing.assert_array_equal(getattr(interpolant, name), getattr(spline, name))
    assert (interpolant.df, interpolant.spar, interpolant.cv) == (spline.df, spline.spar, spline.cv)
    assert not np.array_equal(interpolant.estimate, spline.estimate)
    # Two estimates of one slope: near each other on the scale of the slope's range.
    scale = np.ptp(spline.estimate)
    assert np.max(np.abs(interpolant.estimate - spline.estimate)) < 0.5 * scale


def test_the_spline_s_limits_are_at_any_derivative_below_norder():
    with pytest.raises(ValueError, match="norder = derivative [+] 2 only"):
        flexfit.smooth(X, Y, derivative=1, norder=4, t=2.0)
    fit = flexfit.smooth(X, Y, derivative=1, norder=4, t=2.0, estimate="spline")
    assert fit.norder == 4 and fit.derivative == 1 and np.all(fit.lower < fit.upper)


def test_the_fit_s_own_arrays_are_evaluate_at_its_points():
    fit = flexfit.smooth(X, Y, derivative=2, estimate="spline", t=2.5)
    e = fit.evaluate(fit.x, t=2.5)
    for name in ["estimate", "se", "lower", "upper"]:
        np.testing.assert_array_equal(getattr(fit, name), getattr(e, name))
    np.testing.assert_allclose(fit.lower, fit.estimate - 2.5 * fit.se, rtol=1e-14, atol=1e-14)
    np.testing.assert_allclose(fit.upper, fit.estimate + 2.5 * fit.se, rtol=1e-14, atol=1e-14)


def test_changing_the_fit_s_arrays_leaves_evaluate_as_it_was():
    fit = flexfit.smooth(X, Y, estimate="spline", t=2.0)
    want = fit.evaluate([2.5, 12.0], t=2.0)
    for name in ["x", "y", "counts", "fitted", "leverages", "estimate", "se", "lower", "upper"]:
        getattr(fit, name)[:] = 0
    got = fit.evaluate([2.5, 12.0], t=2.0)
    for name in ["estimate", "se", "lower", "upper"]:
        np.testing.assert_array_equal(getattr(got, name), getattr(want, name))


def test_points_are_kept_in_the_order_given_repeats_and_all():
    at = np.array([11.0, -1.0, 5.5, X[3], 5.5, 0.25])
    order = np.argsort(at, kind="stable")
    for band in ["sampling", "bayesian"]:
        given = FIT.evaluate(at, derivative=0, t=1.0, band=band)
        ordered = FIT.evaluate(at[order], derivative=0, t=1.0, band=band)
        np.testing.assert_array_equal(given.x, at)
        for name in ["estimate", "se", "lower", "upper"]:
            np.testing.assert_allclose(getattr(given, name)[order], getattr(ordered, name),
                                       rtol=1e-13, atol=1e-13)
        assert given.estimate[2] == pytest.approx(given.estimate[4], rel=1e-14)


def test_the_derivatives_are_those_of_one_piecewise_polynomial():
    """Central differences of derivative k between the points match derivative k + 1."""
    at = np.linspace(0.3, 9.7, 25)
    h = 1e-5
    for k in [0, 1]:
        up = FIT.evaluate(at + h, derivative=k).estimate
        down = FIT.evaluate(at - h, derivative=k).estimate
        slope = FIT.evaluate(at, derivative=k + 1).estimate
        np.testing.assert_allclose((up - down) / (2 * h), slope, rtol=1e-5,
                                   atol=1e-6 * np.max(np.abs(slope)))


def test_beyond_the_ends_a_polynomial_of_degree_norder_minus_1_with_growing_se():
    far = X[-1] + np.array([1.0, 2.0, 3.0, 4.0])
    beyond = FIT.evaluate(far, derivative=0, t=1.0)
    # NORDER 3: a quadratic, so the third differences of equally spaced values vanish.
    third = np.diff(beyond.estimate, 3)[0]
    assert abs(third) <= 1e-9 * np.max(np.abs(beyond.estimate))
    second = FIT.evaluate(far, derivative=2).estimate
    np.testing.assert_allclose(second, second[0], rtol=1e-12)
    for band in ["sampling", "bayesian"]:
        se = FIT.evaluate(far, t=1.0, band=band).se
        assert np.all(np.diff(se) > 0), band


def test_residual_variance_scales_every_se_alike():
    fit = flexfit.smooth(X, Y, estimate="spline")
    observations = fit.counts.sum()
    residual = np.sum(fit.counts * (fit.y - fit.fitted) ** 2) / (observations - fit.df)
    at = np.linspace(-1, 11, 9)
    for band in ["sampling", "bayesian"]:
        cv = fit.evaluate(at, derivative=1, t=1.0, band=band, variance="cv").se
        res = fit.evaluate(at, derivative=1, t=1.0, band=band, variance="residual").se
        np.testing.assert_allclose(res / cv, np.sqrt(residual / fit.cv), rtol=1e-12)


def test_the_bayesian_band_is_wider_than_the_sampling_one_at_the_points():
    """The posterior variance is the sampling variance plus that of the smoothing's bias."""
    for k in [0, 1, 2]:
        sampling = FIT.evaluate(X, derivative=k, t=1.0).se
        bayesian = FIT.evaluate(X, derivative=k, t=1.0, band="bayesian").se
        assert np.all(bayesian > sampling), k


def test_help_shows_the_signatures():
    assert 'estimate="interpolant")' in pydoc.render_doc(flexfit.smooth)
    text = pydoc.render_doc(flexfit.Fit.evaluate)
    assert 'evaluate(at, *, derivative=None, t=None, band="sampling", variance="cv")' in text
    assert "flexfit.Fit.evaluate" in pydoc.render_doc(flexfit.Evaluation)
