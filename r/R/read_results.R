# read_results(): a results file of the flexfit program, read by the rules flexfit-plot uses.

read_results <- function(path) {
  here <- sys.call()
  if (!is.character(path) || length(path) != 1L || is.na(path)) {
    flexfit_stop("argument", "path must be one file name", here)
  }
  info <- file.info(path, extra_cols = FALSE)
  size <- if (isTRUE(info$isdir)) NA else info$size
  if (is.na(size)) flexfit_stop("file", sprintf("cannot read '%s': no such file", path), here)
  connection <- file(path, "rb")
  on.exit(close(connection))
  bytes <- readBin(connection, "raw", n = size)
  columns <- .read_results(bytes, path)
  if (!is.null(columns$error)) flexfit_stop(columns$error, columns$message, here)
  as.data.frame(columns)
}
