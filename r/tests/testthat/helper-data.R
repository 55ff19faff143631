# Small data sets of the tests: a smooth curve with deterministic scatter, two ties, a missing
# value and unsorted x.
scatter <- function(x) 0.25 * sin(7.3 * x^1.3) + 0.1 * cos(17 * x)

tied_set <- function() {
  x <- c(seq(0, 10, length.out = 26), 2.4, 7.2, 7.2, 5.5)
  x <- x[c(seq(1, 30, by = 2), seq(2, 30, by = 2))]
  y <- sin(x) + 0.3 * x + scatter(x)
  y[7] <- NA
  list(x = x, y = y)
}
