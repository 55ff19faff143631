# print, summary, fitted and residuals of a flexfit object.

method_name <- function(method) {
  switch(method, spar = "SPAR given", df = "SPAR for a target DF",
         gcv = "SPAR minimising GCV", cv = "SPAR minimising CV")
}

estimate_name <- function(object) {
  what <- if (object$derivative == 0) "the curve" else
    sprintf("derivative %d", as.integer(object$derivative))
  kind <- if (identical(object$estimate_type, "spline")) "the fitted spline's own" else
    "the interpolant of the fitted values"
  sprintf("%s, %s", what, kind)
}

print.flexfit <- function(x, digits = getOption("digits"), ...) {
  cat("flexfit: ", estimate_name(x), "\n", sep = "")
  cat(sprintf("  %d distinct x of %s observations, NORDER %d, %s\n", length(x$x),
              format(sum(x$counts)), as.integer(x$norder), method_name(x$method)))
  cat(sprintf("  DF %s  SPAR %s  GCV %s  CV %s\n", format(x$df, digits = digits),
              format(x$spar, digits = digits), format(x$gcv, digits = digits),
              format(x$cv, digits = digits)))
  if (!is.null(x$t)) {
    cat(sprintf("  limits at the estimate -/+ %s standard errors\n", format(x$t)))
  }
  invisible(x)
}

summary.flexfit <- function(object, ...) {
  criterion <- switch(object$method, gcv = object$gcv, cv = object$cv, NA_real_)
  structure(list(call = object$call, estimate = estimate_name(object), method = object$method,
                 norder = object$norder, points = length(object$x),
                 observations = sum(object$counts), df = object$df, spar = object$spar,
                 gcv = object$gcv, cv = object$cv, criterion = criterion,
                 residual_df = object$residual_df, t = object$t, search = object$search),
            class = "summary.flexfit")
}

print.summary.flexfit <- function(x, digits = max(4L, getOption("digits") - 3L), ...) {
  cat("Call:\n", paste(deparse(x$call), collapse = "\n"), "\n\n", sep = "")
  cat("Estimate:     ", x$estimate, "\n", sep = "")
  cat(sprintf("Method:       %s, NORDER %d\n", method_name(x$method), as.integer(x$norder)))
  cat(sprintf("Points:       %d distinct x of %s observations\n", x$points,
              format(x$observations)))
  f <- function(v) format(v, digits = digits)
  cat("DF:          ", f(x$df), "\n")
  cat("SPAR:        ", f(x$spar), "\n")
  cat("GCV:         ", f(x$gcv), "\n")
  cat("CV:          ", f(x$cv), "\n")
  cat("Residual DF: ", f(x$residual_df), "\n")
  if (!is.null(x$t)) cat("Limits:       estimate -/+", format(x$t), "standard errors\n")
  if (!is.null(x$search)) print_search(x$search, digits)
  invisible(x)
}

fitted.flexfit <- function(object, ...) {
  at <- match(object$data$x, object$x)
  values <- object$fitted[at]
  values[is.na(object$data$y)] <- NA_real_
  values
}

residuals.flexfit <- function(object, ...) {
  object$data$y - fitted.flexfit(object)
}

# How the search for SPAR ended, and the other minima of its criterion it saw.
print_search <- function(search, digits) {
  end <- switch(search$end, none = NULL,
                minimum = "at a minimum of the criterion",
                interpolation = "at the interpolation end of its range",
                polynomial = "at the polynomial end of its range")
  if (is.null(end)) return(invisible())
  cat("Search:       ended ", end, "\n", sep = "")
  others <- search$other_minima
  if (NROW(others) > 0L) {
    cat("Other minima of the criterion:\n")
    print(format(others, digits = digits), row.names = FALSE)
  }
  invisible()
}
