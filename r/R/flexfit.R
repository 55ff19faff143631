# flexfit(): the library's smooth called from R, its failures as conditions.

# Signals a condition of class flexfit_<kind>_error (and flexfit_error, error) with the
# library's message, as stop() would from the caller's call.
flexfit_stop <- function(kind, message, call) {
  classes <- c(paste0("flexfit_", kind, "_error"), "flexfit_error", "error", "condition")
  stop(structure(class = classes, list(message = message, call = call)))
}

# The R types and lengths of the arguments; their values are the library's to check.
check_number <- function(value, name, call, integer = FALSE) {
  if (!is.numeric(value) || length(value) != 1L || is.na(value)) {
    flexfit_stop("argument", sprintf("%s must be one number, not %s", name,
                                     deparse1(value, nlines = 1L)), call)
  }
  if (integer && (!is.finite(value) || value != round(value) || abs(value) > 1e6)) {
    flexfit_stop("argument", sprintf("%s must be an integer, not %s", name, format(value)), call)
  }
  as.double(value)
}

check_numbers <- function(value, name, call) {
  if (!is.numeric(value) || !is.null(dim(value)) && length(dim(value)) > 1L) {
    flexfit_stop("argument", sprintf("%s must be a numeric vector", name), call)
  }
  as.double(value)
}

# A search that ends at either end of its range warns, as R's own searches do when they stop on
# a boundary: the criterion may have no minimum inside it.
warn_at_end <- function(search, method, call) {
  if (is.null(search) || !search$end %in% c("interpolation", "polynomial")) return(invisible())
  what <- switch(method, df = "The search for the target DF", gcv = "The GCV search",
                 cv = "The CV search")
  end <- if (search$end == "interpolation") "interpolation" else "the polynomial"
  message <- sprintf("%s ended at %s, an end of its range", what, end)
  warning(structure(class = c("flexfit_search_warning", "warning", "condition"),
                    list(message = message, call = call)))
}

flexfit <- function(x, y, derivative = 0, method = c("gcv", "cv", "df", "spar"), spar = NULL,
                    df = NULL, norder = NULL, t = NULL, weights = NULL,
                    estimate = c("interpolant", "spline")) {
  call <- match.call()
  here <- sys.call()
  method <- match.arg(method)
  estimate <- match.arg(estimate)
  xs <- check_numbers(x, "x", here)
  ys <- check_numbers(y, "y", here)
  derivative <- check_number(derivative, "derivative", here, integer = TRUE)
  if (method == "spar" && is.null(spar)) flexfit_stop("argument", "method \"spar\" needs spar", here)
  if (method == "df" && is.null(df)) flexfit_stop("argument", "method \"df\" needs df", here)
  if (method != "df" && !is.null(df)) flexfit_stop("argument", "df is for method \"df\" only", here)
  spar_value <- if (is.null(spar)) 0 else check_number(spar, "spar", here)
  df_value <- if (is.null(df)) 0 else check_number(df, "df", here)
  norder_value <- 0
  if (!is.null(norder)) {
    norder_value <- check_number(norder, "norder", here, integer = TRUE)
    if (norder_value == 0) {
      flexfit_stop("argument", "norder must be 2 to 10 (NULL: derivative + 2), not 0", here)
    }
  }
  t_value <- if (is.null(t)) double() else check_number(t, "t", here)
  w <- if (is.null(weights)) double() else check_numbers(weights, "weights", here)

  result <- .smooth(xs, ys, as.integer(derivative), method, spar_value, df_value,
                    as.integer(norder_value), t_value, w, estimate)
  if (!is.null(result$error)) flexfit_stop(result$error, result$message, here)
  warn_at_end(result$search, method, here)
  object <- c(result, list(
    method = method, estimate_type = estimate, t = if (length(t_value)) t_value else NULL,
    call = call, data = list(x = xs, y = ys, weights = if (length(w)) w else NULL)))
  structure(object, class = "flexfit")
}
