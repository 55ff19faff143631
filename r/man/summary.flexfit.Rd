\name{summary.flexfit}
\alias{summary.flexfit}
\alias{print.summary.flexfit}
\alias{print.flexfit}
\title{Summary of a Fit}
\description{
The method, DF, SPAR, the criteria, the residual degrees of freedom and how the search for SPAR
ended, with the other minima of its criterion.
}
\usage{
\method{summary}{flexfit}(object, ...)
\method{print}{summary.flexfit}(x, digits = max(4L, getOption("digits") - 3L), ...)
\method{print}{flexfit}(x, digits = getOption("digits"), ...)
}
\arguments{
  \item{object, x}{a fit of \code{\link{flexfit}}, or its summary.}
  \item{digits}{the significant digits shown.}
  \item{\dots}{not used.}
}
\value{
\code{summary} gives an object of class \code{"summary.flexfit"}: a list with \code{method},
\code{norder}, \code{df}, \code{spar}, \code{gcv}, \code{cv}, \code{criterion} (the value of
the criterion the search minimised, \code{NA} for methods \code{"spar"} and \code{"df"}),
\code{residual_df} and \code{search}. The print methods return their argument invisibly.
}
\examples{
set.seed(4)
x <- seq(0, 1, length.out = 60)
summary(flexfit(x, cos(4 * x) + rnorm(60, sd = 0.1), method = "cv"))
}
\keyword{smooth}
