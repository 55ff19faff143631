# time_smooth_spline.R - CPU time of R's smooth.spline (GCV, every x a knot) on the bench data.
# Usage: Rscript time_smooth_spline.R SECONDS FILE...   (each FILE written by write_bench_data)
# For each file, prints three lines "R <kind> <n> <ms per call> <calls> <df> <trials>" (trials:
# the fits R's own search made, as it reports them): kind "fit" is
# smooth.spline(x, y, all.knots = TRUE, cv = FALSE); "fit_high3" the same with the top of R's
# spar range raised from 1.5 to 3 (control.spar = list(high = 3)), which the GCV minimum of the
# larger sets lies beyond; "fit_deriv2" the first followed by predict(fit, x, deriv = 2).
# Each kind is called repeatedly until SECONDS of CPU time are used, after a tenth of that
# outside the timing (R compiles a closure only after its first calls).
args <- commandArgs(trailingOnly = TRUE)
if (length(args) < 2) stop("usage: Rscript time_smooth_spline.R SECONDS FILE...")
budget <- as.numeric(args[1])

cpu_seconds <- function() {
  t <- proc.time()
  t[["user.self"]] + t[["sys.self"]]
}

# Milliseconds of CPU per call, and the number of calls timed.
time_calls <- function(call) {
  start <- cpu_seconds()
  repeat {
    call()
    if (cpu_seconds() - start >= budget / 10) break
  }
  calls <- 0
  start <- cpu_seconds()
  repeat {
    call()
    calls <- calls + 1
    used <- cpu_seconds() - start
    if (used >= budget) break
  }
  c(used / calls * 1000, calls)
}

for (file in args[-1]) {
  values <- file.info(file)$size / 8
  n <- values / 2
  v <- readBin(file, "double", values, size = 8, endian = "little")
  x <- v[seq_len(n)]
  y <- v[n + seq_len(n)]
  fit <- function() smooth.spline(x, y, all.knots = TRUE, cv = FALSE)
  fit_high3 <- function() {
    smooth.spline(x, y, all.knots = TRUE, cv = FALSE, control.spar = list(high = 3))
  }
  fit_deriv2 <- function() predict(fit(), x, deriv = 2)$y
  calls <- list(fit = fit, fit_high3 = fit_high3, fit_deriv2 = fit_deriv2)
  for (kind in names(calls)) {
    once <- if (kind == "fit_high3") fit_high3() else fit()
    r <- time_calls(calls[[kind]])
    cat(sprintf("R %s %d %.6g %d %.6g %d\n", kind, n, r[1], r[2], once$df, once$iparms[["iter"]]))
  }
}
