\name{plot.flexfit}
\alias{plot.flexfit}
\title{Picture of a Fit}
\description{
Draws the estimate with its confidence band: for the curve the merged points (and, where
observations were merged, the observations as open circles), for a derivative a zero line.
The band lies at the bottom and the estimate on top. The fitted spline's own estimate is drawn
on a fine grid, the interpolant's at the points.
}
\usage{
\method{plot}{flexfit}(x, band = TRUE, points = x$derivative == 0, xlab = NULL, ylab = NULL,
     main = NULL, legend = TRUE, ...)
}
\arguments{
  \item{x}{a fit of \code{\link{flexfit}}.}
  \item{band}{whether to draw the band (a fit made with \code{t} only).}
  \item{points}{whether to draw the points.}
  \item{xlab, ylab, main}{the labels; \code{NULL}: the expressions of the call.}
  \item{legend}{whether to write the key at the bottom.}
  \item{\dots}{further graphical parameters for \code{\link[graphics]{plot.default}}.}
}
\value{\code{x}, invisibly.}
\examples{
set.seed(3)
x <- seq(0, 10, length.out = 120)
y <- sin(x) + 0.3 * x + rnorm(120, sd = 0.3)
plot(flexfit(x, y, t = 2))
plot(flexfit(x, y, derivative = 1, estimate = "spline", t = 2))
}
\keyword{hplot}
