# predict: the spline's own derivative anywhere; beyond the data's ends the polynomial of degree
# NORDER - 1 that continues it, with limits that widen away from the data.

test_that("beyond the ends the spline continues as its Taylor polynomial at the end", {
  d <- tied_set()
  for (norder in c(2, 3, 5)) {
    fit <- flexfit(d$x, d$y, norder = norder, estimate = "spline")
    orders <- seq_len(norder) - 1
    for (side in c(-1, 1)) {
      end <- if (side < 0) min(fit$x) else max(fit$x)
      derivatives <- vapply(orders, function(k) predict(fit, end, derivative = k)$estimate, 0)
      for (h in side * c(0.5, 3)) {
        label <- paste("norder", norder, "at", end + h)
        taylor <- sum(derivatives * h^orders / factorial(orders))
        expect_equal(predict(fit, end + h, derivative = 0)$estimate, taylor, tolerance = 1e-9,
                     label = label)
        expect_equal(predict(fit, end + h, derivative = norder - 1)$estimate,
                     derivatives[norder], tolerance = 1e-9, label = label)
      }
    }
  }
})

test_that("predict keeps the order of x and gives limits only with t", {
  d <- tied_set()
  fit <- flexfit(d$x, d$y, derivative = 1, estimate = "spline", t = 2)
  at <- c(11, -1, 5, 2.4, 0)
  p <- predict(fit, at)
  expect_named(p, c("x", "estimate", "se", "lower", "upper"))
  expect_identical(p$x, at)
  expect_identical(p$estimate[order(at)], predict(fit, sort(at))$estimate)
  expect_identical(p$lower, p$estimate - 2 * p$se)
  expect_named(predict(flexfit(d$x, d$y), at), c("x", "estimate"))
  outside <- predict(fit, c(10, 12, 14), band = "bayesian")
  expect_true(all(diff(outside$se) > 0))
})

test_that("at the points predict gives the fit's own estimate and limits, read back too", {
  # The fit predict rebuilds from the object's fields is the library's: at the points, with the
  # fit's derivative and t, the same bits as the fit's own estimate, se and limits.
  d <- tied_set()
  for (derivative in 0:2) {
    fit <- flexfit(d$x, d$y, derivative = derivative, t = 2, estimate = "spline")
    if (derivative == 0) expect_identical(fit$estimate, fit$fitted)
    p <- predict(fit)
    for (field in c("estimate", "se", "lower", "upper")) {
      expect_identical(p[[field]], fit[[field]], label = paste(field, "at derivative", derivative))
    }
  }
  path <- tempfile(fileext = ".rds")
  on.exit(unlink(path))
  saveRDS(fit, path)
  expect_identical(predict(readRDS(path), c(-1, 3.3, 12), band = "bayesian"),
                   predict(fit, c(-1, 3.3, 12), band = "bayesian"))
})
