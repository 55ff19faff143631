# time_mgcv.R - CPU time of mgcv's cubic regression spline fit by GCV, with standard errors at
# the data points, on the bench data.
# Usage: Rscript time_mgcv.R SECONDS FILE...   (each FILE written by write_bench_data)
# For each file prints one line "R <n> <ms per call> <calls> <edf>": one call is
# gam(y ~ s(x, bs = "cr", k = 200)) (mgcv's default GCV.Cp choice of the smoothing) followed by
# predict(fit, se.fit = TRUE) at the data points. Calls repeat until SECONDS of CPU time are
# used, after one untimed call (R compiles a closure only after its first calls).
suppressPackageStartupMessages(library(mgcv))
args <- commandArgs(trailingOnly = TRUE)
if (length(args) < 2) stop("usage: Rscript time_mgcv.R SECONDS FILE...")
budget <- as.numeric(args[1])

cpu_seconds <- function() {
  t <- proc.time()
  t[["user.self"]] + t[["sys.self"]]
}

for (file in args[-1]) {
  values <- file.info(file)$size / 8
  n <- values / 2
  v <- readBin(file, "double", values, size = 8, endian = "little")
  d <- data.frame(x = v[seq_len(n)], y = v[n + seq_len(n)])
  call <- function() {
    fit <- gam(y ~ s(x, bs = "cr", k = 200), data = d)
    p <- predict(fit, se.fit = TRUE)
    list(fit = fit, se = p$se.fit)
  }
  once <- call()
  if (any(!is.finite(once$se))) stop("mgcv gave a standard error that is not finite")
  calls <- 0
  start <- cpu_seconds()
  repeat {
    call()
    calls <- calls + 1
    used <- cpu_seconds() - start
    if (used >= budget) break
  }
  cat(sprintf("R %d %.6g %d %.6g\n", n, used / calls * 1000, calls, sum(once$fit$edf)))
}
