# predict(): the fitted spline's own derivative anywhere, with limits of either kind.

# The library's fit behind the object; made again from the call's inputs (the same bits) when
# the object was read back from a file, where the pointer no longer holds it.
library_fit <- function(object) {
  if (!.holds_fit(object$pointer)) {
    d <- object$data
    again <- .smooth(d$x, d$y, as.integer(object$derivative), object$method, d$spar, d$df,
                     d$norder, if (is.null(object$t)) double() else object$t,
                     if (is.null(d$weights)) double() else d$weights, object$estimate_type)
    if (!is.null(again$error)) flexfit_stop(again$error, again$message, sys.call(-1))
    object$pointer <- again$pointer
  }
  object$pointer
}

#' @export
predict.flexfit <- function(object, x = object$x, derivative = object$derivative, t = NULL,
                            band = c("sampling", "bayesian"), variance = c("cv", "residual"),
                            ...) {
  here <- sys.call()
  band <- match.arg(band)
  variance <- match.arg(variance)
  at <- check_numbers(x, "x", here)
  derivative <- check_number(derivative, "derivative", here, integer = TRUE)
  if (is.null(t)) t <- object$t
  t_value <- if (is.null(t)) double() else check_number(t, "t", here)
  result <- .evaluate(library_fit(object), at, as.integer(derivative), t_value, band, variance)
  if (!is.null(result$error)) flexfit_stop(result$error, result$message, here)
  columns <- list(x = result$x, estimate = result$estimate)
  if (length(t_value)) {
    columns <- c(columns, list(se = result$se, lower = result$lower, upper = result$upper))
  }
  as.data.frame(columns)
}
