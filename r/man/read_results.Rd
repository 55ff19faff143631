\name{read_results}
\alias{read_results}
\title{Read a Results File of the flexfit Program}
\description{
Reads a results file by the program's own rules: the header names the columns, every value
takes a field of 24 columns (a negative value may touch its neighbour), exponents are written
with \code{D} or \code{E}, and a rejected fit holds \code{nan}.
}
\usage{
read_results(path)
}
\arguments{
  \item{path}{the file's name.}
}
\value{
A data frame named by the header: \code{X}, \code{Y}, \code{PRED}, \code{LOWER},
\code{UPPER} for the curve, \code{X}, \code{DERIV}, \code{LOWER}, \code{UPPER} for a
derivative. A file that cannot be read, or is no results file, signals a condition of class
\code{flexfit_file_error} or \code{flexfit_results_error} (and \code{flexfit_error}).
}
\examples{
path <- tempfile(fileext = ".txt")
writeLines(c("  X DERIV LOWER  UPPER",
             sprintf("\%24.15f\%24.15f\%24.15f\%24.15f", 1:3, c(0.5, 0.25, -0.125),
                     c(0.4, 0.2, -0.2), c(0.6, 0.3, -0.05)),
             sprintf("\%24s\%24s\%24s\%24s", "4.000000000000000", "1.000000000000000D-05",
                     "-1.234567800000000D+07", "nan")), path)
read_results(path)
}
\keyword{file}
