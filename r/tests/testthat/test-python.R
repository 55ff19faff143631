# The package's numbers are the Python module's, bit for bit, for the same calls: every method,
# derivatives 0, 1, 2 and 8, with and without limits, both estimates, the search's report, and
# an evaluation of each fit between and beyond the points. Both call the same library, built by
# R's and by CMake's rules; a difference in how the arithmetic is compiled shows here. The
# Python module is found on FLEXFIT_PYTHONPATH (its build folder), else where the python finds
# it.

# Debian's python3, which has numpy, unless FLEXFIT_PYTHON names another.
python <- Sys.getenv("FLEXFIT_PYTHON", if (file.exists("/usr/bin/python3")) "/usr/bin/python3" else
  Sys.which("python3"))

python_env <- function() {
  path <- Sys.getenv("FLEXFIT_PYTHONPATH")
  if (nzchar(path)) paste0("PYTHONPATH=", shQuote(path)) else character()
}

python_has <- function(code) {
  if (!nzchar(python)) return(FALSE)
  status <- suppressWarnings(system2(python, c("-c", shQuote(paste("import flexfit;", code))),
                                     stdout = FALSE, stderr = FALSE, env = python_env()))
  identical(status, 0L)
}

calls <- expand.grid(method = c("gcv", "cv", "df", "spar"), derivative = c(0, 1, 2, 8),
                     t = c(NA, 2), estimate = c("interpolant", "spline"),
                     stringsAsFactors = FALSE)
calls$value <- ifelse(calls$method == "df", 7.5, ifelse(calls$method == "spar", 0.0123, NA))
at <- c(-1, 0.05, 3.3, 7.2, 9.99, 12)

# Each call of the table made by the Python module in the mode ("basic" or "full", see
# python_calls.py), and by this package: a list of the two sides' values, field by field.
both_sides <- function(calls, mode) {
  d <- tied_set()
  data_file <- tempfile()
  calls_file <- tempfile()
  out_file <- tempfile()
  on.exit(unlink(c(data_file, calls_file, out_file)))
  writeBin(c(length(d$x), d$x, d$y, at), data_file, endian = "little")
  writeLines(sprintf("%s %d %s %s %s", calls$method, calls$derivative,
                     ifelse(is.na(calls$t), "NA", sprintf("%.17g", calls$t)), calls$estimate,
                     ifelse(is.na(calls$value), "NA", sprintf("%.17g", calls$value))),
             calls_file)
  status <- system2(python, c(shQuote(test_path("python_calls.py")), mode, data_file, calls_file,
                              out_file), env = python_env())
  expect_identical(status, 0L)
  values <- readBin(out_file, "double", n = file.size(out_file) / 8, endian = "little")
  next_value <- 1L
  take <- function() {
    length <- values[next_value]
    part <- values[next_value + seq_len(length)]
    next_value <<- next_value + length + 1L
    part
  }
  ends <- c("none", "minimum", "interpolation", "polynomial")
  pairs <- list()
  for (i in seq_len(nrow(calls))) {
    call <- calls[i, ]
    arguments <- list(d$x, d$y, derivative = call$derivative, method = call$method,
                      estimate = call$estimate)
    if (!is.na(call$t)) arguments$t <- call$t
    if (call$method %in% c("spar", "df")) arguments[[call$method]] <- call$value
    fit <- suppressWarnings(do.call(flexfit, arguments))  # a search may end at an end
    label <- paste(names(call), call, sep = " = ", collapse = ", ")
    add <- function(name, ours, theirs) {
      pairs[[paste(label, name)]] <<- list(ours = ours, theirs = theirs)
    }
    for (field in c("fitted", "leverages", "estimate", "lower", "upper", "df", "spar", "gcv",
                    "cv", "residual_df")) {
      add(field, as.double(fit[[field]]), take())
    }
    add("search end", fit$search$end, ends[take() + 1])
    add("other minima", as.double(t(as.matrix(fit$search$other_minima))), take())
    if (mode == "full") {
      add("se", as.double(fit$se), take())
      e <- predict(fit, at, t = 2, band = "bayesian", variance = "residual")
      for (field in c("estimate", "se", "lower", "upper")) {
        add(paste("predict", field), e[[field]], take())
      }
    }
  }
  expect_identical(next_value, length(values) + 1)  # every value read
  pairs
}

expect_same_bits <- function(pairs) {
  for (name in names(pairs)) {
    expect_identical(pairs[[name]]$ours, pairs[[name]]$theirs, label = name)
  }
}

test_that("the interpolant's calls give the Python module's bits", {
  skip_if_not(python_has("flexfit.Fit.search"), "python3 with the flexfit module is not available")
  expect_same_bits(both_sides(calls[calls$estimate == "interpolant", ], "basic"))
})

test_that("every call, either estimate, and predict give the Python module's bits", {
  skip_if_not(python_has("flexfit.Fit.evaluate"),
              "python3 with a flexfit module that evaluates is not available")
  expect_same_bits(both_sides(calls, "full"))
})
