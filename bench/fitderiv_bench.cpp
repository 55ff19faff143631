// Benchmark of FITDERIV: cost per call over the number of points and the spline order.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "derivatives/estimates/fitderiv.h"

namespace {

using flexfit::derivatives::FITDERIV;
using flexfit::derivatives::fitderiv_work_size;

// As the dialogue calls it: derivative NORDER - 2 of one curve at its own abscissae.
void BM_FitDeriv(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int norder = static_cast<int>(state.range(1));
  std::vector<double> x(n), y(n), dy(n), work(fitderiv_work_size(n, norder));
  for (int i = 0; i < n; ++i) {
    x[i] = i + 0.25 * std::sin(0.7 * i);
    y[i] = std::sin(0.01 * x[i]) + 0.1 * std::cos(1.3 * x[i]);
  }
  int ier = 0;
  for (auto _ : state) {
    FITDERIV<double>(n, n, 1, norder, norder - 2, x, y, x, dy, work, ier);
    benchmark::DoNotOptimize(dy.data());
    benchmark::ClobberMemory();
  }
  if (ier != 0) state.SkipWithError("FITDERIV failed");
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
}

BENCHMARK(BM_FitDeriv)
    ->ArgsProduct({{1000, 100000}, {2, 10, 18}})
    ->ArgNames({"n", "NORDER"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
