"""FLEXFIT: smoothing splines with derivative estimates and pointwise confidence limits.

smooth(x, y, ...) fits a penalized smoothing spline and estimates the curve or one of its
derivatives, optionally with pointwise limits; its result's evaluate(at, ...) gives the fitted
spline and its derivatives, with limits of two kinds, at any points; read_results(path) reads
the results file of the flexfit program. help(flexfit.smooth) and help(flexfit.Fit.evaluate)
describe the arguments and the results.
"""

from ._flexfit import Evaluation, Fit, __version__, read_results, smooth

__all__ = ["Evaluation", "Fit", "read_results", "smooth", "__version__"]
