// spline_memory.cpp - one library call on the benchmarks' data, for spline_peak_rss.sh to
// measure its peak memory: the fit alone, the fit with the spline's limits, or the fit then
// evaluate with limits at 10 n points.
// Usage: spline_memory fit|spline|evaluate NORDER N
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_data.h"
#include "flexfit/flexfit.h"
#include "smooth_calls.h"
#include "smoother/search/search_range.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: spline_memory fit|spline|evaluate NORDER N\n", stderr);
    return 2;
  }
  const std::string mode = argv[1];
  const int norder = std::atoi(argv[2]), n = std::atoi(argv[3]);
  const flexfit::bench::BenchData data = flexfit::bench::make_bench_data(n);
  flexfit::Options o;
  o.method = flexfit::Method::spar;
  o.norder = norder;
  o.spar = flexfit::bench::search_scale(data, norder) *
           std::exp(flexfit::smoother::kSparRate * (6 * 2.5 - 2));
  if (mode == "spline") {
    o.estimate = flexfit::Estimate::spline;
    o.derivative = 1;
    o.t = 2.0;
  }
  const flexfit::Fit fit = flexfit::smooth(data.x, data.y, o);
  double check = fit.df;
  if (mode == "evaluate") {
    std::vector<double> at(10 * fit.x.size());
    for (std::size_t i = 0; i < at.size(); ++i) at[i] = 10.0 * (i + 0.5) / at.size();
    flexfit::EvaluateOptions e;
    e.derivative = 1;
    e.t = 2.0;
    check += flexfit::evaluate(fit, at, e).upper.back();
  } else if (mode == "spline") {
    check += fit.upper.back();
  }
  std::printf("%s %d %d df %.6f check %.6g\n", mode.c_str(), norder, n, fit.df, check);
  return 0;
}
