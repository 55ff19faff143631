// smoother_smooth_bench.cpp - cost of SMOOTH over n, NORDER and method, on the double and the
// wide path (fixed SPAR, GCV and CV searches).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "smoother/smooth.h"
#include "smoother/spar_search.h"
#include "smoother/work_area.h"

namespace {

namespace sm = flexfit::smoother;

// A wavy curve with pseudo-noise at slightly uneven abscissae, and the arrays of one call.
struct Problem {
  std::vector<double> x, w, y, fitted, lev, work;
  std::vector<sm::wide> area;
  double scale = 0;
};

Problem make_problem(int n, int m) {
  Problem p;
  p.x.resize(n), p.w.assign(n, 1.0), p.y.resize(n), p.fitted.resize(n), p.lev.resize(n);
  unsigned s = 12345;
  for (int i = 0; i < n; ++i) {
    s = s * 1103515245u + 12345u;
    p.x[i] = i + 0.3 * std::sin(1.3 * i);
    p.y[i] =
        std::sin(20.0 * i / n) + 0.2 * (static_cast<double>((s >> 8) & 0xFFFF) / 65536.0 - 0.5);
  }
  p.work.resize(sm::smooth_work_size(n, m));
  p.area.resize(sm::smooth_wide_size(n, m, 1));
  sm::ROUGHBAND<double>(n, n - m, m, p.x, p.work, false);
  sm::PENALBAND<double>(n, m, p.x, p.w, p.work, false);
  p.scale = sm::spar_scale<double>(n, m, p.work);
  return p;
}

// One SMOOTH call per iteration on the given path; bands rebuilt every time (re-use flag 0).
// Method 1 fits at t = `t` (SPAR = r exp(K (6t - 2))), the others search from the default start.
void run(benchmark::State& state, int method, int m, int n, int force, double t) {
  Problem p = make_problem(n, m);
  const double start = p.scale * std::exp(sm::kSparRate * (6 * t - 2));
  double gcv = 0, cv = 0, df = 0, spar = 0;
  int ier = 0;
  sm::WideMark mark{};
  mark.force = force;
  for (auto _ : state) {
    spar = method == 1 ? start : 0.0;
    ier = 0;
    sm::SMOOTH(n, 1, m, p.x, p.w, p.y, p.fitted, p.lev, gcv, cv, df, spar, n, p.work, method, 0,
               ier, p.area, mark);
    benchmark::DoNotOptimize(p.fitted.data());
    benchmark::ClobberMemory();
  }
  // A double search at a high order can end at a pivot <= 0: ier says so, and the time is that
  // of the trials made until then.
  state.counters["ier"] = ier;
  state.counters["df"] = df;
  state.counters["s_per_point"] = benchmark::Counter(
      n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Arguments: method, NORDER, n. The double path, whatever the precision rule would choose; method
// 1 at t = 0.75, where a search would start (a fit costs the same at any t where it succeeds).
void BM_Smooth(benchmark::State& state) {
  run(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
      static_cast<int>(state.range(2)), sm::kForceDouble, 0.75);
}

// Arguments: NORDER, n. One fit at t = 2.5 on the wide path.
void BM_SmoothWide(benchmark::State& state) {
  run(state, 1, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), sm::kForceWide,
      2.5);
}

// Arguments: method (3 GCV, 4 CV), NORDER, n. A whole search on the wide path.
void BM_SearchWide(benchmark::State& state) {
  run(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
      static_cast<int>(state.range(2)), sm::kForceWide, 0.0);
}

BENCHMARK(BM_Smooth)
    ->ArgsProduct({{1, 3}, {2, 10}, {1000, 10000, 100000, 1000000}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Smooth)->ArgsProduct({{1, 3, 4}, {4}, {1000}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Smooth)->ArgsProduct({{4}, {10}, {1000}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmoothWide)->ArgsProduct({{2, 4, 10}, {1000}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchWide)->ArgsProduct({{3, 4}, {4, 10}, {1000}})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
