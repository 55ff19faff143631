# plot(): the picture flexfit-plot draws of a results file, in base graphics. The band lies at
# the bottom, the merged points (for the curve) above it and the estimate on top; a derivative
# gets a zero line instead of the points, whose scale it does not share.

band_colour <- "#6BAED68C"  # 55 % opaque
estimate_colour <- "#08306b"
observation_colour <- "#d95f0e"

# What plot draws: the estimate with its limits, at a fine grid for the fitted spline (whose
# derivative exists between the points) and at the points for the interpolant's estimate.
drawn_curve <- function(object) {
  if (identical(object$estimate_type, "spline") && length(object$x) > 1L) {
    grid <- seq(min(object$x), max(object$x), length.out = 501L)
    p <- predict.flexfit(object, grid)
    return(list(x = p$x, estimate = p$estimate, lower = p$lower, upper = p$upper))
  }
  list(x = object$x, estimate = object$estimate, lower = object$lower, upper = object$upper)
}

label_of <- function(expression, fallback) {
  if (is.null(expression)) fallback else paste(deparse(expression, nlines = 1L), collapse = "")
}

#' @export
plot.flexfit <- function(x, band = TRUE, points = x$derivative == 0, xlab = NULL, ylab = NULL,
                         main = NULL, legend = TRUE, ...) {
  curve <- drawn_curve(x)
  xlab <- if (is.null(xlab)) label_of(x$call$x, "x") else xlab
  if (is.null(ylab)) {
    ylab <- label_of(x$call$y, "y")
    if (x$derivative > 0) ylab <- sprintf("derivative %d of %s", as.integer(x$derivative), ylab)
  }
  with_band <- band && !is.null(curve$lower)
  ties <- points && any(x$counts > 1)
  ys <- c(curve$estimate, if (with_band) c(curve$lower, curve$upper),
          if (points) x$y, if (ties) x$data$y)
  graphics::plot(range(x$x), range(ys, finite = TRUE), type = "n", xlab = xlab, ylab = ylab,
                 main = main, ...)
  graphics::grid(col = "#b0b0b0", lty = 3)
  if (x$derivative > 0) graphics::abline(h = 0, col = "#636363", lty = 2)
  if (with_band) {
    graphics::polygon(c(curve$x, rev(curve$x)), c(curve$lower, rev(curve$upper)),
                      col = band_colour, border = NA)
  }
  small <- length(x$x) > 200L
  if (ties) {
    graphics::points(x$data$x, x$data$y, pch = 1, col = observation_colour,
                     cex = if (small) 0.6 else 1)
  }
  if (points) graphics::points(x$x, x$y, pch = 19, cex = if (small) 0.35 else 0.6)
  graphics::lines(curve$x, curve$estimate, col = estimate_colour, lwd = 1.5)
  if (legend) {
    what <- if (x$derivative == 0) "the fitted curve" else "the derivative estimate"
    key <- list(text = what, col = estimate_colour, lty = 1, lwd = 1.5, pch = NA, fill = NA,
                border = NA)
    add <- function(key, text, col, lty, lwd, pch, fill, border) {
      Map(c, key, list(text, col, lty, lwd, pch, fill, border))
    }
    if (points) key <- add(key, "the merged points", "black", NA, NA, 19, NA, NA)
    if (ties) key <- add(key, "the observations", observation_colour, NA, NA, 1, NA, NA)
    if (with_band) {
      key <- add(key, sprintf("-/+ %s standard errors", format(x$t)), NA, NA, NA, NA,
                 band_colour, NA)
    }
    graphics::legend(graphics::grconvertX(0.5, "ndc"), graphics::grconvertY(0, "ndc"),
                     legend = key$text, col = key$col, lty = key$lty, lwd = key$lwd,
                     pch = key$pch, fill = key$fill, border = key$border, xjust = 0.5,
                     yjust = 0, horiz = TRUE, bty = "n", xpd = NA, cex = 0.8)
  }
  invisible(x)
}
