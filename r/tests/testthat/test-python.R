# The package's numbers are the Python module's, bit for bit, for the same calls: every method,
# derivatives 0, 1, 2 and 8, with and without limits, both estimates, the search's report, and
# an evaluation of each fit between and beyond the points. Both call the same library, built by R's and by CMake's
# rules; a difference in how the arithmetic is compiled shows here. The Python module is found
# on FLEXFIT_PYTHONPATH (its build folder), else where the python finds it.

# Debian's python3, which has numpy, unless FLEXFIT_PYTHON names another.
python <- Sys.getenv("FLEXFIT_PYTHON", if (file.exists("/usr/bin/python3")) "/usr/bin/python3" else
  Sys.which("python3"))

python_ready <- function() {
  if (!nzchar(python)) return(FALSE)
  status <- suppressWarnings(system2(python, c("-c", shQuote("import flexfit; flexfit.Fit.evaluate")),
                                     stdout = FALSE, stderr = FALSE, env = python_env()))
  identical(status, 0L)
}

python_env <- function() {
  path <- Sys.getenv("FLEXFIT_PYTHONPATH")
  if (nzchar(path)) paste0("PYTHONPATH=", shQuote(path)) else character()
}

calls <- expand.grid(method = c("gcv", "cv", "df", "spar"), derivative = c(0, 1, 2, 8),
                     t = c(NA, 2), estimate = c("interpolant", "spline"),
                     stringsAsFactors = FALSE)
calls$value <- ifelse(calls$method == "df", 7.5, ifelse(calls$method == "spar", 0.0123, NA))

fields <- c("fitted", "leverages", "estimate", "se", "lower", "upper", "df", "spar", "gcv", "cv",
            "residual_df")
evaluated <- c("estimate", "se", "lower", "upper")

test_that("every call of the table gives the Python module's bits", {
  skip_if_not(python_ready(), "python3 with the flexfit module is not available")
  d <- tied_set()
  at <- c(-1, 0.05, 3.3, 7.2, 9.99, 12)
  data_file <- tempfile()
  calls_file <- tempfile()
  out_file <- tempfile()
  on.exit(unlink(c(data_file, calls_file, out_file)))
  writeBin(c(length(d$x), d$x, d$y, at), data_file, endian = "little")
  writeLines(sprintf("%s %d %s %s %s", calls$method, calls$derivative,
                     ifelse(is.na(calls$t), "NA", sprintf("%.17g", calls$t)), calls$estimate,
                     ifelse(is.na(calls$value), "NA", sprintf("%.17g", calls$value))),
             calls_file)
  status <- system2(python,
                    c(shQuote(test_path("python_calls.py")), data_file, calls_file, out_file),
                    env = python_env())
  expect_identical(status, 0L)
  values <- readBin(out_file, "double", n = file.size(out_file) / 8, endian = "little")
  at_value <- 1L
  take <- function() {
    length <- values[at_value]
    part <- values[at_value + seq_len(length)]
    at_value <<- at_value + length + 1L
    part
  }
  for (i in seq_len(nrow(calls))) {
    call <- calls[i, ]
    arguments <- list(d$x, d$y, derivative = call$derivative, method = call$method,
                      estimate = call$estimate)
    if (!is.na(call$t)) arguments$t <- call$t
    if (call$method %in% c("spar", "df")) arguments[[call$method]] <- call$value
    fit <- suppressWarnings(do.call(flexfit, arguments))  # a search may end at an end
    e <- predict(fit, at, t = 2, band = "bayesian", variance = "residual")
    label <- paste(names(call), call, sep = " = ", collapse = ", ")
    for (field in fields) {
      expect_identical(as.double(fit[[field]]), take(), label = paste(label, field))
    }
    ends <- c("none", "minimum", "interpolation", "polynomial")
    expect_identical(ends[take() + 1], fit$search$end, label = paste(label, "search end"))
    expect_identical(as.double(t(as.matrix(fit$search$other_minima))), take(),
                     label = paste(label, "other minima"))
    for (field in evaluated) {
      expect_identical(e[[field]], take(), label = paste(label, "predict", field))
    }
  }
  expect_identical(at_value, length(values) + 1L)
})
