# At NORDER 2 the fit is R's smooth.spline at the matched lambda: SPAR = lambda * range(x)^3,
# for unit weights (R rescales the weights to mean 1) and a knot at every x. R's own Gram matrix
# is accurate to about 1e-5 of the range of y, the tolerance here; the spline's derivatives
# anywhere, beyond the ends included, match R's predict(fit, x, deriv) to the same share of
# their own range.

test_that("the fit and the spline's derivatives equal smooth.spline's at a matched lambda", {
  x <- sort(c(seq(0, 20, length.out = 70), 3.1, 11.7, 15.05))
  y <- exp(-((x - 8) / 3)^2) * 4 + 0.2 * x + scatter(x)
  width <- diff(range(x))
  at <- c(-2, seq(0.1, 19.9, length.out = 37), 23)
  for (lambda in c(1e-7, 1e-5, 1e-3, 1e-1)) {
    r <- stats::smooth.spline(x, y, lambda = lambda, all.knots = TRUE)
    fit <- flexfit(x, y, method = "spar", spar = lambda * width^3, norder = 2,
                   estimate = "spline")
    expect_lt(max(abs(fit$fitted - r$y)), 1e-5 * diff(range(y)), label = paste("lambda", lambda))
    for (k in 0:1) {
      theirs <- stats::predict(r, at, deriv = k)$y
      ours <- predict(fit, at, derivative = k)$estimate
      expect_lt(max(abs(ours - theirs)), 1e-5 * diff(range(theirs)),
                label = paste("lambda", lambda, "derivative", k))
    }
  }
})

test_that("GCV picks the smoothing smooth.spline's GCV picks", {
  x <- seq(0, 1, length.out = 90)
  y <- sin(6 * x) + scatter(x)
  r <- stats::smooth.spline(x, y, all.knots = TRUE, cv = FALSE,
                            control.spar = list(low = -1.5, high = 2, tol = 1e-8))
  fit <- flexfit(x, y, method = "gcv", norder = 2)
  expect_equal(fit$df, r$df, tolerance = 1e-3)
})
