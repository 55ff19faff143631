# Small data sets of the tests: a smooth curve with deterministic scatter, a pair and a triple
# of ties, a missing value and unsorted x.
scatter <- function(x) 0.25 * sin(7.3 * x^1.3) + 0.1 * cos(17 * x)

tied_set <- function() {
  grid <- seq(0, 10, length.out = 26)
  x <- c(grid, grid[7], grid[19], grid[19], 5.5)  # ties exact: 2.4 typed is not the grid's 2.4
  x <- x[c(seq(1, 30, by = 2), seq(2, 30, by = 2))]
  y <- sin(x) + 0.3 * x + scatter(x)
  y[7] <- NA
  list(x = x, y = y)
}
