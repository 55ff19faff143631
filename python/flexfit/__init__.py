"""FLEXFIT: smoothing splines with derivative estimates and pointwise confidence limits.

smooth(x, y, ...) fits a penalized smoothing spline and estimates the curve or one of its
derivatives, optionally with pointwise limits; read_results(path) reads the results file of the
flexfit program. help(flexfit.smooth) describes the arguments and the results.
"""

from ._flexfit import Fit, __version__, read_results, smooth

__all__ = ["Fit", "read_results", "smooth", "__version__"]
