// Benchmark of CONFLIMITS against its literal chain: the wait at the interval question.
#include <benchmark/benchmark.h>

#include <cmath>
#include <span>
#include <vector>

#include "derivatives/conflimits.h"
#include "derivatives/conflimits_literal.h"
#include "smoother/smooth.h"

namespace {

using flexfit::derivatives::CONFLIMITS;
using flexfit::derivatives::CONFLIMITS_LITERAL;

// Merged points with uneven gaps and some ties, and the current fit chosen by GCV.
struct Analysis {
  std::vector<double> x, w, y, counts;
  double df = 0;
  double cv = 0;
  int ier = 0;
};

Analysis make_analysis(int n, int norder) {
  Analysis a;
  for (int i = 0; i < n; ++i) {
    a.x.push_back(i + 0.3 * std::sin(2.1 * i));
    a.counts.push_back(i % 6 == 0 ? 2.0 : 1.0);
    a.w.push_back(1.0 / a.counts.back());
    a.y.push_back(std::sin(0.05 * i) + 0.3 * std::sin(12.9898 * i) * std::cos(7.1 * i));
  }
  std::vector<double> fitted(n), leverages(n), work(flexfit::smoother::smooth_work_size(n, norder));
  double gcv = 0;
  double spar = 0;
  a.df = n - 2;
  std::vector<flexfit::smoother::wide> area(flexfit::smoother::smooth_wide_size(n, norder, 1));
  flexfit::smoother::WideMark mark{};
  flexfit::smoother::SMOOTH(n, 1, norder, a.x, a.w, a.y, fitted, leverages, gcv, a.cv, a.df, spar,
                            static_cast<double>(n), work, 3, 0, a.ier, area, mark);
  return a;
}

// The analysis of the benchmark's arguments (NORDER, n); false, with the benchmark skipped, when
// its current fit failed.
bool analysis_for(benchmark::State& state, int& norder, int& n, Analysis& a) {
  norder = static_cast<int>(state.range(0));
  n = static_cast<int>(state.range(1));
  a = make_analysis(n, norder);
  if (a.ier != 0) state.SkipWithError("the current fit failed");
  return a.ier == 0;
}

// The whole step without the question: the fits dominate the time. Its areas are made once,
// outside the timing.
template <auto Step>
void run(benchmark::State& state) {
  int norder = 0, n = 0;
  Analysis a;
  if (!analysis_for(state, norder, n, a)) return;
  std::vector<double> hw(n);
  flexfit::derivatives::ConfLimitsAreas areas(n, norder);
  for (auto _ : state) {
    double df = a.df;
    flexfit::math::Fault fault = flexfit::math::Fault::none;
    Step(std::span<const double>(a.x), df, n, norder, a.cv, std::span<const double>(a.w), 1.96,
         std::span<double>(hw), areas, fault);
    benchmark::DoNotOptimize(hw.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_ConfLimits(benchmark::State& state) {
  run<CONFLIMITS>(state);
}

// The column sums alone (no prompt), every column on the given path.
void run_columns(benchmark::State& state, int force) {
  int norder = 0, n = 0;
  Analysis a;
  if (!analysis_for(state, norder, n, a)) return;
  std::vector<double> v(n);
  flexfit::derivatives::ConfLimitsAreas areas(n, norder);
  for (auto _ : state) {
    double df = a.df;
    flexfit::derivatives::column_variances(a.x, df, n, norder, a.w, v, areas, force);
    benchmark::DoNotOptimize(v.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
void BM_ConfLimitsDouble(benchmark::State& state) {
  run_columns(state, flexfit::smoother::kForceDouble);
}
void BM_ConfLimitsWide(benchmark::State& state) {
  run_columns(state, flexfit::smoother::kForceWide);
}
void BM_ConfLimitsLiteral(benchmark::State& state) {
  run<CONFLIMITS_LITERAL>(state);
}

BENCHMARK(BM_ConfLimits)
    ->ArgsProduct({{2, 4, 10}, {100, 300, 1000}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfLimitsDouble)->ArgsProduct({{4, 10}, {1000}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfLimitsWide)->ArgsProduct({{4, 10}, {1000}})->Unit(benchmark::kMillisecond);
// n searches of two dozen fits each: seconds per run at n = 1000, so one run there.
BENCHMARK(BM_ConfLimitsLiteral)
    ->ArgsProduct({{2, 4, 10}, {100, 300}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfLimitsLiteral)
    ->ArgsProduct({{2, 4, 10}, {1000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
