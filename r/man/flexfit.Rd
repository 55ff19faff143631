\name{flexfit}
\alias{flexfit}
\alias{flexfit-package}
\title{Smoothing Spline with Derivative Estimate and Confidence Limits}
\description{
Fits a penalized smoothing spline of \code{y} on \code{x} and estimates the curve, or one of its
derivatives, at every distinct \code{x}, optionally with pointwise confidence limits. It is the
computation of the flexfit program: for the same data and answers the values are the numbers of
its results file, bit for bit, and the same bits on every machine.
}
\usage{
flexfit(x, y, derivative = 0, method = c("gcv", "cv", "df", "spar"), spar = NULL,
        df = NULL, norder = NULL, t = NULL, weights = NULL,
        estimate = c("interpolant", "spline"))
}
\arguments{
  \item{x}{numeric vector of the abscissae, every value finite, in any order.}
  \item{y}{numeric vector of the responses, as long as \code{x}; \code{NA} (or \code{NaN})
    is a missing value and its observation is left out. Observations with equal \code{x} are
    merged into one point holding their (weighted) mean.}
  \item{derivative}{the order of the derivative estimated: 0 for the curve itself, up to
    \code{norder - 1} (up to 8 with the default \code{norder}).}
  \item{method}{how SPAR is chosen: \code{"gcv"} or \code{"cv"} minimise the generalized or
    the ordinary cross-validation criterion, \code{"df"} reaches the equivalent degrees of
    freedom \code{df}, \code{"spar"} takes \code{spar} as given (0 interpolates).}
  \item{spar}{the smoothing parameter for method \code{"spar"}; for the searches a positive
    value is where the search starts.}
  \item{df}{the target equivalent degrees of freedom, for method \code{"df"} only.}
  \item{norder}{the penalty order m, 2 to 10 (the spline has degree 2m - 1; 2 is the cubic
    smoothing spline); \code{NULL}: \code{derivative + 2}. The penalty is SPAR times the
    integral of the squared m-th derivative over \eqn{((m - 1)!)^2}.}
  \item{t}{\code{NULL}, or the multiple of the standard error for the limits (finite,
    \eqn{\ge 0}), such as \code{qt(0.975, residual_df)}. With the interpolant's estimate the
    limits need \code{norder = derivative + 2}. They take time quadratic in the number of
    points for the interpolant's estimate, linear for the spline's.}
  \item{weights}{\code{NULL}, or precision weights, one per observation, positive and finite.}
  \item{estimate}{\code{"interpolant"}: the derivative of the spline of order \code{norder}
    through the fitted values, the program's estimate; \code{"spline"}: the fitted smoothing
    spline's own derivative, which \code{\link{predict.flexfit}} evaluates anywhere.}
}
\details{
For \code{norder = 2} and unit weights, SPAR relates to the \code{lambda} of
\code{\link[stats]{smooth.spline}} as \eqn{SPAR = \lambda \, (\max x - \min x)^3}: R scales
\code{x} to the unit interval and rescales the weights to mean 1.

A search that ends at either end of its range (interpolation, or the polynomial of degree
\code{norder - 1}) gives a warning of class \code{flexfit_search_warning}, as the
criterion may have no minimum inside the range.
}
\value{
An object of class \code{"flexfit"}, a list with the merged points in ascending \code{x}:
  \item{x, y, counts}{the distinct abscissae, the (weighted) mean response at each and the
    number of observations merged into each.}
  \item{fitted, leverages}{the fitted curve and the diagonal of the smoother matrix.}
  \item{estimate, se, lower, upper}{the estimate (the fitted curve for derivative 0), its
    standard errors and the limits \code{estimate -/+ t * se}; \code{NULL} without \code{t}.}
  \item{df, spar, gcv, cv, residual_df}{the equivalent degrees of freedom (the sum of the
    leverages), the smoothing parameter, the criteria (\code{cv} estimates the variance of an
    observation of weight 1 and is used by the limits) and the number of observations less
    \code{df}.}
  \item{norder, derivative, method, estimate_type, t}{what was fitted.}
  \item{search}{how the search for SPAR ended: \code{end} (\code{"none"} for method
    \code{"spar"}, \code{"minimum"}, \code{"interpolation"} or \code{"polynomial"}) and
    \code{other_minima}, a data frame (\code{df}, \code{criterion}, \code{spar}) of the other
    local minima of the criterion, lowest first.}
  \item{call, data}{the call and its inputs.}
}
\section{Errors}{
Arguments that break these rules signal a condition of class
\code{flexfit_argument_error} (and \code{flexfit_error}, \code{error}) whose message names the
argument and the first offending index; a fit the smoother refuses signals
\code{flexfit_fit_error} with the program's message, such as \code{Nobs < 2*NORDER + 1}.
}
\seealso{\code{\link{predict.flexfit}}, \code{\link{plot.flexfit}},
  \code{\link{summary.flexfit}}, \code{\link{read_results}}}
\examples{
set.seed(1)
x <- seq(0, 10, length.out = 100)
y <- sin(x) + 0.3 * x + rnorm(100, sd = 0.2)
fit <- flexfit(x, y, t = 2)
fit
slope <- flexfit(x, y, derivative = 1, estimate = "spline", t = 2)
summary(slope)
tryCatch(flexfit(x[1:3], y[1:3]), flexfit_fit_error = conditionMessage)
}
\keyword{smooth}
\keyword{regression}
