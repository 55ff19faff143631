"""NORDER 2 fits against SciPy's make_smoothing_spline at the matching lam.

FLEXFIT minimises sum over points of (y - f)^2 / W + SPAR * integral f''^2 / ((m - 1)!)^2, W
the variance factor of a point's mean, 1 over the sum of its observations' weights; for m = 2
the divisor is 1. SciPy minimises sum w (y - g)^2 + lam * integral g''^2. So with w the sum of
the weights at each distinct x and lam = SPAR the two are the same spline, and the fitted values
must agree within 1e-10 of the range of y. SciPy solves in double, which loses accuracy as lam
grows (its difference reached 1.2e-10 of the range at lam = 30 and 2e-9 at lam = 1000 on these
sets, where FLEXFIT fits in binary128), so the lam given stay where double holds 1e-10."""
import numpy as np
import pytest
from scipy.interpolate import make_smoothing_spline

import flexfit

TOLERANCE = 1e-10


def data(kind):
    rng = np.random.default_rng(7)
    x = rng.uniform(0, 12, 90)
    weights = None
    if kind in ("ties and missing", "weights"):
        x = np.concatenate([x, x[:25], x[:8]])
    y = np.sin(x) * 3 + 0.4 * x + rng.normal(0, 0.5, x.size)
    if kind == "ties and missing":
        y[::11] = np.nan
    if kind == "weights":
        weights = rng.uniform(0.2, 5, x.size)
    return x, y, weights


def scipy_weights(fit, x, y, weights):
    """The sum of the weights of the observations kept at each distinct x of the fit."""
    kept = ~np.isnan(y)
    w = np.ones(x.size) if weights is None else np.asarray(weights, dtype=float)
    at = np.searchsorted(fit.x, x[kept])
    return np.bincount(at, weights=w[kept], minlength=fit.x.size)


@pytest.mark.parametrize("kind", ["plain", "ties and missing", "weights"])
@pytest.mark.parametrize("method", [{"method": "spar", "spar": 0.02},
                                    {"method": "spar", "spar": 3.0}, {"method": "gcv"},
                                    {"method": "cv"}])
def test_cubic_fit_is_scipys(kind, method):
    x, y, weights = data(kind)
    fit = flexfit.smooth(x, y, weights=weights, **method)
    assert fit.norder == 2
    spline = make_smoothing_spline(fit.x, fit.y, w=scipy_weights(fit, x, y, weights),
                                   lam=fit.spar)
    spread = np.nanmax(y) - np.nanmin(y)
    assert np.max(np.abs(spline(fit.x) - fit.fitted)) <= TOLERANCE * spread
