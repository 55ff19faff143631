# Arguments that break the rules and fits the smoother refuses are R conditions of their own
# classes, with the library's messages in R's terms.

test_that("bad arguments signal flexfit_argument_error naming the argument", {
  x <- seq(0, 1, length.out = 12)
  y <- cos(3 * x)
  cases <- list(
    list(quote(flexfit(x, y[-1])), "x and y differ in length"),
    list(quote(flexfit(replace(x, 4, NA), y)), "^x\\[4\\] is not finite"),
    list(quote(flexfit(x, replace(y, 2, Inf))), "^y\\[2\\] is infinite \\(a missing value is NA\\)"),
    list(quote(flexfit(x, y, weights = replace(rep(1, 12), 5, 0))), "^weights\\[5\\]"),
    list(quote(flexfit(x, y, weights = 1:3)), "weights has 3 values"),
    list(quote(flexfit(x, y, derivative = 1.5)), "derivative must be an integer"),
    list(quote(flexfit(x, y, derivative = 9)), "derivative must be 0 to 8"),
    list(quote(flexfit(x, y, norder = 11)), "norder must be"),
    list(quote(flexfit(x, y, norder = 0)), "norder must be 2 to 10"),
    list(quote(flexfit(x, y, method = "spar")), "method \"spar\" needs spar"),
    list(quote(flexfit(x, y, method = "df")), "method \"df\" needs df"),
    list(quote(flexfit(x, y, df = 4)), "df is for method \"df\" only"),
    list(quote(flexfit(x, y, method = "spar", spar = -1)), "spar must be finite and not negative"),
    list(quote(flexfit(x, y, t = -2)), "t must be finite and not negative"),
    list(quote(flexfit(x, y, derivative = 1, norder = 4, t = 2)), "norder = derivative \\+ 2"),
    list(quote(flexfit(x, y, spar = "a")), "spar must be one number"),
    list(quote(flexfit(as.character(x), y)), "x must be a numeric vector"),
    list(quote(flexfit(x, matrix(y, 3))), "y must be a numeric vector")
  )
  for (case in cases) {
    expect_error(eval(case[[1]]), case[[2]], class = "flexfit_argument_error",
                 label = deparse(case[[1]]))
  }
  expect_error(flexfit(x, y, method = "lowess"), "should be one of")
})

test_that("a fit the smoother refuses signals flexfit_fit_error with its message", {
  x <- c(1, 2, 3, 4, 4)
  condition <- tryCatch(flexfit(x, x^2), error = identity)
  expect_s3_class(condition, c("flexfit_fit_error", "flexfit_error", "error"))
  expect_match(conditionMessage(condition), "Nobs < 2*NORDER + 1", fixed = TRUE)
  expect_identical(conditionCall(condition), quote(flexfit(x, x^2)))
})

test_that("predict checks its arguments", {
  fit <- flexfit(seq(0, 1, length.out = 12), cos(3 * seq(0, 1, length.out = 12)),
                 method = "spar", spar = 0.01)
  expect_error(predict(fit, c(0.5, NA)), "^x\\[2\\] is not finite",
               class = "flexfit_argument_error")
  expect_error(predict(fit, 0.5, derivative = 2), "derivative", class = "flexfit_argument_error")
  expect_error(predict(fit, 0.5, t = -1), "t must be", class = "flexfit_argument_error")
  expect_error(predict(fit, 0.5, band = "wide"), "should be one of")
})
