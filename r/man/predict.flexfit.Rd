\name{predict.flexfit}
\alias{predict.flexfit}
\title{The Fitted Spline and Its Derivatives Anywhere}
\description{
Evaluates the fitted smoothing spline's own derivative at any \code{x}, with pointwise limits of
either kind. Beyond the data's ends the spline is the polynomial of degree \code{norder - 1}
that continues it.
}
\usage{
\method{predict}{flexfit}(object, x = object$x, derivative = object$derivative, t = NULL,
        band = c("sampling", "bayesian"), variance = c("cv", "residual"), ...)
}
\arguments{
  \item{object}{a fit of \code{\link{flexfit}}.}
  \item{x}{numeric vector of finite values, in any order; the result keeps their order.}
  \item{derivative}{0 to \code{norder - 1}.}
  \item{t}{the multiple of the standard error for the limits; \code{NULL}: the fit's own
    \code{t} (no limits when the fit has none).}
  \item{band}{\code{"sampling"}: the variance of the estimate due to the observations' noise
    (the meaning of the fit's limits); \code{"bayesian"}: the posterior variance of the
    smoothing spline's prior, whose average coverage is near nominal.}
  \item{variance}{the estimate of the variance of an observation of weight 1: \code{"cv"}, the
    fit's CV, or \code{"residual"}, the weighted residual sum of squares over the number of
    observations less DF.}
  \item{\dots}{not used.}
}
\value{
A data frame with columns \code{x} and \code{estimate}, and with \code{t} also \code{se},
\code{lower} and \code{upper} (\code{estimate -/+ t * se}). Whatever the fit's
\code{estimate_type}, this is the spline's own derivative.
}
\seealso{\code{\link{flexfit}}}
\examples{
set.seed(2)
x <- sort(runif(80, 0, 10))
y <- sin(x) + rnorm(80, sd = 0.2)
fit <- flexfit(x, y, derivative = 1, estimate = "spline", t = 2)
head(predict(fit, seq(-1, 11, by = 0.5)))
predict(fit, c(2.5, 5), derivative = 0, t = 1.96, band = "bayesian")
}
\keyword{smooth}
