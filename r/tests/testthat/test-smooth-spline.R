# At NORDER 2 the fit is R's smooth.spline at the matched lambda: SPAR = lambda * range(x)^3,
# for unit weights (R rescales the weights to mean 1) and a knot at every x. R's own Gram matrix
# is accurate to about 1e-5 of the range of y, the tolerance here, from lambda = 1e-5 (DF 19 of
# 73 here) up; nearer interpolation R is farther off (2.4e-5 at lambda 1e-7, where SciPy's
# spline agrees with this one to 3e-16). The spline's curve anywhere, beyond the ends included,
# matches R's predict(fit, x) to the same share of its range, its slope to 1e-4.

test_that("the fit and the spline's derivatives equal smooth.spline's at a matched lambda", {
  x <- sort(c(seq(0, 20, length.out = 70), 3.1, 11.7, 15.05))
  y <- exp(-((x - 8) / 3)^2) * 4 + 0.2 * x + scatter(x)
  width <- diff(range(x))
  at <- c(-2, seq(0.1, 19.9, length.out = 37), 23)
  for (lambda in c(1e-5, 1e-3, 1e-1)) {
    r <- stats::smooth.spline(x, y, lambda = lambda, all.knots = TRUE)
    fit <- flexfit(x, y, method = "spar", spar = lambda * width^3, norder = 2,
                   estimate = "spline")
    expect_lt(max(abs(fit$fitted - r$y)), 1e-5 * diff(range(y)), label = paste("lambda", lambda))
    for (k in 0:1) {
      theirs <- stats::predict(r, at, deriv = k)$y
      ours <- predict(fit, at, derivative = k)$estimate
      expect_lt(max(abs(ours - theirs)), c(1e-5, 1e-4)[k + 1] * diff(range(theirs)),
                label = paste("lambda", lambda, "derivative", k))
    }
  }
})

test_that("GCV reaches the lowest criterion smooth.spline's GCV reaches", {
  # The criterion is flat near its minimum: DF differs in the third digit where GCV agrees in
  # the seventh, so the criterion is compared, and this fit's must be no higher than its own at
  # R's lambda, but for the search's tolerance in SPAR.
  set.seed(26)
  x <- seq(0, 1, length.out = 90)
  y <- sin(6 * x) + stats::rnorm(90, sd = 0.3)
  r <- stats::smooth.spline(x, y, all.knots = TRUE, cv = FALSE,
                            control.spar = list(low = -1.5, high = 2, tol = 1e-10))
  fit <- flexfit(x, y, method = "gcv", norder = 2)
  at_r <- flexfit(x, y, method = "spar", spar = r$lambda * diff(range(x))^3, norder = 2)
  expect_lte(fit$gcv, at_r$gcv * (1 + 1e-6))
  expect_equal(fit$gcv, r$cv.crit, tolerance = 1e-6)
  expect_equal(at_r$gcv, sum((y - at_r$fitted)^2) / 90 / (1 - at_r$df / 90)^2)
})
