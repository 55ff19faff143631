// smoother_smooth_bench.cpp - SMOOTH as the dialogue calls it, against the original double.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "bench_data.h"
#include "smooth_calls.h"

namespace {

namespace fb = flexfit::bench;

// Method 1 fits at this t of the search's map SPAR = r exp(K (6t - 2)): far enough into the
// range that large SPAR matters, short of its end.
constexpr double kFixedT = 2.5;
constexpr double kSparRate = 2.772588968276978;

// Data sets are shared by every benchmark of the same n; made once, outside any timing.
const fb::BenchData& data(int n) {
  static std::map<int, fb::BenchData> sets;
  auto it = sets.find(n);
  if (it == sets.end()) it = sets.emplace(n, fb::make_bench_data(n)).first;
  return it->second;
}

// The request of the benchmark's arguments (method, NORDER, n); false, with the benchmark
// skipped, when the data cannot be fitted at all.
bool request_for(const benchmark::State& state, fb::FitRequest& r, int& n) {
  r.method = static_cast<int>(state.range(0));
  r.norder = static_cast<int>(state.range(1));
  n = static_cast<int>(state.range(2));
  if (!fb::strictly_increasing(data(n).x)) return false;
  if (r.method == 1) {
    r.spar = fb::search_scale(data(n), r.norder) * std::exp(kSparRate * (6 * kFixedT - 2));
  }
  return true;
}

// ier and DF of the last call; a failed call's time is that of the work done until it failed,
// no measure of the call, and the label says so.
void report(benchmark::State& state, const fb::FitOutcome& f) {
  state.counters["ier"] = f.ier;
  state.counters["df"] = f.df;
  if (f.ier != 0) state.SetLabel("failed (ier " + std::to_string(f.ier) + "): no measure");
}

template <class Storage, auto Call>
void fit(benchmark::State& state) {
  fb::FitRequest r;
  int n = 0;
  if (!request_for(state, r, n)) {
    state.SkipWithError("tied abscissae in the data set");
    return;
  }
  const fb::BenchData& d = data(n);
  Storage storage(n, r.norder);
  fb::FitOutcome f(n);
  for (auto _ : state) {
    fb::enter(r, n, f);
    Call(d, r, f, storage);
    benchmark::DoNotOptimize(f.fitted.data());
    benchmark::ClobberMemory();
  }
  report(state, f);
}

// The fit and then the derivative step of order NORDER - 2 at the data, as one analysis of the
// dialogue makes them (before the interval question).
void fit_and_derive(benchmark::State& state) {
  fb::FitRequest r;
  int n = 0;
  if (!request_for(state, r, n)) {
    state.SkipWithError("tied abscissae in the data set");
    return;
  }
  const fb::BenchData& d = data(n);
  fb::ProgramStorage storage(n, r.norder);
  fb::FitOutcome f(n);
  std::vector<double> deriv(static_cast<std::size_t>(n));
  int derive_ier = 0;
  for (auto _ : state) {
    fb::enter(r, n, f);
    fb::smooth_program(d, r, f, storage);
    derive_ier = fb::derive_program(d, r.norder, f, deriv, storage);
    benchmark::DoNotOptimize(deriv.data());
    benchmark::ClobberMemory();
  }
  report(state, f);
  state.counters["derive_ier"] = derive_ier;
}

// The final fit and derivative step in F at the SPAR of the GCV fit (past t = 6 at NORDER 10 on
// this data set: where SMOOTH makes it in deep): what the deep tier costs beside wide.
template <class F>
void final_fit(benchmark::State& state) {
  const int norder = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
  const fb::BenchData& d = data(n);
  fb::ProgramStorage storage(n, norder);
  fb::FitOutcome gcv(n);
  const fb::FitRequest r{3, norder, 0.0};
  fb::enter(r, n, gcv);
  fb::smooth_program(d, r, gcv, storage);
  if (gcv.ier != 0) {
    state.SkipWithError("the GCV fit failed");
    return;
  }
  fb::FinalFit<F> s(n, norder);
  int ier = 0;
  for (auto _ : state) {
    ier = fb::final_fit_and_derive<F>(d, norder, gcv.spar, s);
    benchmark::DoNotOptimize(s.deriv.data());
    benchmark::ClobberMemory();
  }
  state.counters["ier"] = ier;
  state.counters["df"] = gcv.df;
}

// Each BM_Fit is registered next to its BM_FitDouble, so the pair runs back to back.
void register_pair(int method, int norder, int n) {
  benchmark::RegisterBenchmark("BM_Fit", fit<fb::ProgramStorage, fb::smooth_program>)
      ->Args({method, norder, n})
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_FitDouble", fit<fb::DoubleStorage, fb::smooth_double>)
      ->Args({method, norder, n})
      ->Unit(benchmark::kMillisecond);
}

const bool registered = [] {
  for (int n : {1000, 10000}) {
    for (int norder : {2, 4, 6, 10}) {
      for (int method : {1, 3, 4}) register_pair(method, norder, n);
    }
  }
  for (int n : {100000, 1000000}) {
    for (int method : {1, 3}) register_pair(method, 2, n);
  }
  // The R comparison's reference: the second derivative as the program estimates it (NORDER 4).
  for (int n : {1000, 10000}) {
    benchmark::RegisterBenchmark("BM_FitAndDerive", fit_and_derive)
        ->Args({3, 4, n})
        ->Unit(benchmark::kMillisecond);
  }
  // The whole analysis at NORDER 10, whose final fit and step are in deep; and those two alone
  // in wide and in deep, side by side.
  benchmark::RegisterBenchmark("BM_FitAndDerive", fit_and_derive)
      ->Args({3, 10, 1000})
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_FinalFitWide", final_fit<flexfit::smoother::wide>)
      ->Args({10, 1000})
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_FinalFitDeep", final_fit<flexfit::smoother::deep>)
      ->Args({10, 1000})
      ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
