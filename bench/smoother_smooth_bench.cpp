// smoother_smooth_bench.cpp - cost of SMOOTH over n, NORDER and method (fixed SPAR, GCV search).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "smoother/smooth.h"
#include "smoother/spar_search.h"
#include "smoother/work_area.h"

namespace {

using flexfit::smoother::SMOOTH;

// Arguments: method, NORDER, n. Bands are rebuilt on every call (re-use flag 0).
void BM_Smooth(benchmark::State& state) {
  const int method = static_cast<int>(state.range(0));
  const int m = static_cast<int>(state.range(1));
  const int n = static_cast<int>(state.range(2));
  std::vector<double> x(n), w(n, 1.0), y(n), fitted(n), lev(n);
  unsigned s = 12345;
  for (int i = 0; i < n; ++i) {
    s = s * 1103515245u + 12345u;
    x[i] = i + 0.3 * std::sin(1.3 * i);
    y[i] = std::sin(20.0 * i / n) + 0.2 * (static_cast<double>((s >> 8) & 0xFFFF) / 65536.0 - 0.5);
  }
  std::vector<double> work(flexfit::smoother::smooth_work_size(n, m));
  double gcv = 0, cv = 0, df = 0, spar = 1.0;
  int ier = 0;
  // Method 1 fits at the SPAR where a search would start: scale * exp(K * 2.5).
  SMOOTH<double>(n, 1, m, x, w, y, fitted, lev, gcv, cv, df, spar, n, work, 1, 0, ier);
  const auto regions = flexfit::smoother::work_regions(n, m);
  double tr = 0, tp = 0;
  for (int i = 0; i < n - m; ++i) tr += work[regions.rough + i], tp += work[regions.penalty + i];
  const double start = tr / tp * std::exp(flexfit::smoother::kSparRate * 2.5);
  for (auto _ : state) {
    spar = method == 1 ? start : 0.0;
    ier = 0;
    SMOOTH<double>(n, 1, m, x, w, y, fitted, lev, gcv, cv, df, spar, n, work, method, 0, ier);
    benchmark::DoNotOptimize(fitted.data());
    benchmark::ClobberMemory();
  }
  state.counters["ier"] = ier;
  state.counters["df"] = df;
  state.counters["s_per_point"] = benchmark::Counter(
      n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_Smooth)
    ->ArgsProduct({{1, 3}, {2, 10}, {1000, 10000, 100000, 1000000}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
