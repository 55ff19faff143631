// state_space_bench.cpp - cost of the state-space fit beside the double Reinsch fit of SMOOTH on
// the same data, and of the state-space smoother applied to blocks of vectors.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "numeric/wide_float.h"
#include "numeric/work_area.h"
#include "smoother/fitted_spline/state_space_smoother.h"
#include "smoother/search/spar_search.h"
#include "smoother/seed_smooth.h"
#include "smoother/smooth.h"
#include "smoother/state_space/state_space_fit.h"

namespace {

namespace sm = flexfit::smoother;

// The data of smoother_smooth_bench: a wavy curve with pseudo-noise at slightly uneven
// abscissae, unit weights; and the SPAR of t = 1.5 from the scale the search computes.
struct Problem {
  std::vector<double> x, w, y, fitted, lev, work;
  std::vector<sm::wide> area;
  double spar = 0;
};

constexpr double kT = 1.5;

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
  flexfit::math::Fault fault = flexfit::math::Fault::none;
  p.spar = sm::spar_of_search_variable(
      kT, sm::spar_scale<double>(n, m, std::span<const double>(p.work)), fault);
  return p;
}

void per_point(benchmark::State& state, int n) {
  state.counters["s_per_point"] = benchmark::Counter(
      n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Arguments: NORDER, n. The seed's double SMOOTH, method 1, the bands built in every call
// (reuse 0) or taken from the work area as a search's trials take them (reuse 1).
void reinsch_double(benchmark::State& state, int reuse) {
  const int m = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
  Problem p = make_problem(n, m);
  double gcv = 0, cv = 0, df = 0, spar = 0;
  int ier = 0;
  for (auto _ : state) {
    spar = p.spar;
    ier = 0;
    sm::seed_smooth(n, 1, m, p.x, p.w, p.y, p.fitted, p.lev, gcv, cv, df, spar, n, p.work, 1, reuse,
                    ier);
    benchmark::DoNotOptimize(p.fitted.data());
    benchmark::ClobberMemory();
  }
  state.counters["ier"] = ier;
  state.counters["df"] = df;
  per_point(state, n);
}

void BM_ReinschDouble(benchmark::State& state) {
  reinsch_double(state, 0);
}
void BM_ReinschDoubleReuse(benchmark::State& state) {
  reinsch_double(state, 1);
}

// Arguments: NORDER, n. The state-space fit in F at the same SPAR.
template <class F>
void fit_in(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
  Problem p = make_problem(n, m);
  std::vector<F> fitted(n), lev(n), work(sm::state_space_work_size(n, 1, m));
  F gcv = 0, cv = 0, df = 0;
  int ier = 0;
  for (auto _ : state) {
    ier = 0;
    sm::state_space_fit<F>(n, 1, m, p.x, p.w, p.y, p.spar, fitted, lev, gcv, cv, df, work, ier);
    benchmark::DoNotOptimize(fitted.data());
    benchmark::ClobberMemory();
  }
  state.counters["ier"] = ier;
  state.counters["df"] = static_cast<double>(df);
  per_point(state, n);
}
void BM_StateSpaceFit(benchmark::State& state) {
  fit_in<double>(state);
}
void BM_StateSpaceFitWide(benchmark::State& state) {
  fit_in<sm::wide>(state);
}

// Arguments: NORDER, n. Preparing the smoother matrix for the same x, w and SPAR.
void BM_StateSpacePrepare(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
  Problem p = make_problem(n, m);
  std::vector<double> smoother(sm::state_space_smoother_size(n, m)),
      work(sm::state_space_prepare_work_size(n, m));
  int ier = 0;
  for (auto _ : state) {
    sm::prepare_state_space_smoother<double>(n, m, p.x, p.w, p.spar, smoother, work, ier);
    benchmark::DoNotOptimize(smoother.data());
    benchmark::ClobberMemory();
  }
  state.counters["ier"] = ier;
  per_point(state, n);
}

// Arguments: NORDER, n. H applied to 64 vectors (the rows of the interval step come in such
// blocks); s_per_point_and_vector is the cost of one vector at one point.
void BM_StateSpaceApply(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
  constexpr int kVectors = 64;
  Problem p = make_problem(n, m);
  std::vector<double> smoother(sm::state_space_smoother_size(n, m)),
      work(sm::state_space_prepare_work_size(n, m)),
      apply_work(sm::state_space_apply_work_size(n, m)), v(static_cast<std::size_t>(n) * kVectors),
      hv(v.size());
  int ier = 0;
  sm::prepare_state_space_smoother<double>(n, m, p.x, p.w, p.spar, smoother, work, ier);
  for (std::size_t k = 0; k < v.size(); ++k) v[k] = p.y[k % static_cast<std::size_t>(n)] + k % 7;
  for (auto _ : state) {
    sm::apply_state_space_smoother<double>(n, m, smoother, kVectors, v, hv, false, apply_work);
    benchmark::DoNotOptimize(hv.data());
    benchmark::ClobberMemory();
  }
  state.counters["ier"] = ier;
  state.counters["s_per_point_and_vector"] = benchmark::Counter(
      static_cast<double>(n) * kVectors,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_ReinschDouble)
    ->ArgsProduct({{2, 4, 6, 10}, {1000, 10000}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReinschDoubleReuse)
    ->ArgsProduct({{2, 4, 6, 10}, {1000, 10000}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StateSpaceFit)
    ->ArgsProduct({{2, 4, 6, 10}, {1000, 10000}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StateSpacePrepare)
    ->ArgsProduct({{2, 4, 6, 10}, {1000}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StateSpaceApply)->ArgsProduct({{2, 4, 6, 10}, {1000}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StateSpaceFitWide)
    ->ArgsProduct({{2, 4, 6, 10}, {1000}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
