\name{fitted.flexfit}
\alias{fitted.flexfit}
\alias{residuals.flexfit}
\title{Fitted Values and Residuals of the Observations}
\description{
The fitted curve at each observation's \code{x}, and the observation less it, in the order of
the call's \code{x} and \code{y}; \code{NA} where \code{y} was missing. The values at the
merged points are the fit's \code{fitted}, and \code{y - fitted} there.
}
\usage{
\method{fitted}{flexfit}(object, ...)
\method{residuals}{flexfit}(object, ...)
}
\arguments{
  \item{object}{a fit of \code{\link{flexfit}}.}
  \item{\dots}{not used.}
}
\value{A numeric vector as long as the call's \code{y}.}
\examples{
x <- c(1, 2, 2, 3, 4, 5, 6, 7)
y <- c(1.2, 1.9, 2.3, NA, 3.8, 5.2, 5.9, 7.1)
fit <- flexfit(x, y, method = "spar", spar = 0.5)
cbind(x, y, fitted = fitted(fit), residual = residuals(fit))
}
\keyword{smooth}
