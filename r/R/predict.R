# predict(): the fitted spline's own derivative anywhere, with limits of either kind.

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
  result <- .evaluate(object, at, as.integer(derivative), t_value, band, variance)
  if (!is.null(result$error)) flexfit_stop(result$error, result$message, here)
  columns <- list(x = result$x, estimate = result$estimate)
  if (length(t_value)) {
    columns <- c(columns, list(se = result$se, lower = result$lower, upper = result$upper))
  }
  as.data.frame(columns)
}
