# What the object holds and its methods: missing values and ties, fitted and residuals by
# observation, the summary, the picture, the warnings of a search at an end of its range, and
# read_results.

test_that("missing y are left out and ties merged; fitted and residuals follow the call", {
  d <- tied_set()
  fit <- flexfit(d$x, d$y, derivative = 1, t = 2)
  kept <- !is.na(d$y)
  expect_identical(fit$x, sort(unique(d$x[kept])))
  expect_identical(sum(fit$counts), as.double(sum(kept)))
  distinct <- unique(d$x)
  triple <- distinct[tabulate(match(d$x, distinct)) == 3]
  expect_identical(fit$counts[fit$x == triple], 3)
  expect_equal(fit$y[fit$x == triple], mean(d$y[d$x == triple]))
  expect_identical(is.na(fitted(fit)), !kept)
  expect_identical(fitted(fit)[kept], fit$fitted[match(d$x[kept], fit$x)])
  expect_identical(residuals(fit), d$y - fitted(fit))
  expect_equal(fit$residual_df, sum(kept) - fit$df)
  expect_identical(flexfit(d$x[kept], d$y[kept], derivative = 1, t = 2)$estimate, fit$estimate)
})

test_that("summary names the method, DF, SPAR, the criterion and the search's end", {
  d <- tied_set()
  s <- summary(flexfit(d$x, d$y, method = "cv"))
  expect_identical(s$criterion, s$cv)
  expect_identical(s$search$end, "minimum")
  text <- capture.output(print(s))
  expect_true(any(grepl("^Method: +SPAR minimising CV, NORDER 2", text)))
  expect_true(any(grepl("^Search: +ended at a minimum", text)))
  expect_identical(summary(flexfit(d$x, d$y, method = "spar", spar = 1))$criterion, NA_real_)
})

test_that("a search ending at either end of its range warns", {
  x <- seq(0, 1, length.out = 30)
  set.seed(2)
  line <- 3 * x - 1 + stats::rnorm(30, sd = 0.2)  # GCV and CV lowest at the straight line
  cases <- list(list(y = line, method = "gcv", end = "polynomial"),
                list(y = line, method = "cv", end = "polynomial"),
                list(y = cos(3 * x), method = "gcv", end = "interpolation"))  # no noise at all
  for (case in cases) {
    expect_warning(fit <- flexfit(x, case$y, method = case$method), case$end,
                   class = "flexfit_search_warning")
    expect_identical(fit$search$end, case$end)
  }
  expect_no_warning(fit <- flexfit(x, line, method = "df", df = 4))
  expect_identical(fit$search$end, "minimum")
  expect_no_warning(fit <- flexfit(x, line, method = "spar", spar = 1))
  expect_identical(fit$search$end, "none")
})

test_that("plot draws every kind of fit", {
  d <- tied_set()
  pdf(NULL)
  on.exit(dev.off())
  for (estimate in c("interpolant", "spline")) {
    for (derivative in 0:1) {
      for (t in list(NULL, 2)) {
        fit <- flexfit(d$x, d$y, derivative = derivative, estimate = estimate, t = t)
        expect_identical(plot(fit), fit)
      }
    }
  }
})

test_that("read_results reads the fields by their widths, D exponents and nan", {
  path <- tempfile()
  on.exit(unlink(path))
  writeLines(c("  X Y PRED LOWER  UPPER",
               paste0(sprintf("%24.15f", 1), sprintf("%24.15f", 2), "-1234567.500000000000000",
                      "   1.000000000000000D-05", "                     nan"),
               ""), path)
  r <- read_results(path)
  expect_identical(names(r), c("X", "Y", "PRED", "LOWER", "UPPER"))
  expect_identical(r$X, 1)
  expect_identical(r$Y, 2)
  expect_identical(r$PRED, -1234567.5)
  expect_identical(r$LOWER, 1e-5)
  expect_true(is.nan(r$UPPER))
  writeLines(c("  X DERIV LOWER  UPPER", "1 2"), path)
  expect_error(read_results(path), "line 2", class = "flexfit_results_error")
  expect_error(read_results(file.path(path, "none")), "cannot read", class = "flexfit_file_error")
})
