// conflimits_bench.cpp - the interval step after a GCV fit, as the user gets it and in double;
// its operator's rows in each floating type.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "bench_data.h"
#include "derivatives/conflimits.h"
#include "derivatives/conflimits_seed.h"
#include "derivatives/operator_row.h"
#include "smooth_calls.h"
#include "smoother/deep_float.h"
#include "smoother/double_double.h"
#include "smoother/wide_area.h"
#include "smoother/wide_float.h"
#include "triple_double.h"
#ifdef FLEXFIT_BENCH_QD
#include "quad_double.h"
#endif

namespace {

namespace fb = flexfit::bench;

// The analysis the interval question follows: the data and the program's GCV fit of them.
struct Analysis {
  Analysis(int n, int norder) : norder(norder), data(fb::make_bench_data(n)), fit(n) {}
  int norder;
  fb::BenchData data;
  fb::FitOutcome fit;
};

// The step as the dialogue makes it, its areas included, with the t value 1.96 (the question
// between its variances and its half-widths costs nothing beside them); this and
// conflimits_double are the only calls into the step, and each returns the DF its band is of.
double conflimits_program(const Analysis& a, std::span<double> half_widths) {
  const double df = a.fit.df;  // the band of the reported fit, at its own SPAR
  flexfit::derivatives::ConfLimitsAreas areas(a.data.size(), a.norder);
  flexfit::math::Fault fault = flexfit::math::Fault::none;
  flexfit::derivatives::CONFLIMITS(a.data.x, a.fit.spar, a.data.size(), a.norder, a.fit.cv,
                                   a.data.w, 1.96, half_widths, areas, fault);
  // An infinite variance stops the step part way; NaN marks the run as no measure.
  if (fault != flexfit::math::Fault::none) {
    std::fill(half_widths.begin(), half_widths.end(), std::nan(""));
  }
  return df;
}

// The variance factors as the seed's interval step formed them in double: one search aimed at
// the fit's DF, then every unit column through its factor and FITDERIV (the half-widths formed
// from them are n operations).
double conflimits_double(const Analysis& a, std::span<double> variances) {
  double df = a.fit.df;
  flexfit::derivatives::seed_column_variances(a.data.x, df, a.data.size(), a.norder, a.data.w,
                                              variances);
  return df;
}

// The GCV fit of the benchmark's arguments (NORDER, n) on the program's path; false, with the
// benchmark skipped, when there is no fit to follow.
bool analysis_for(benchmark::State& state, Analysis& a) {
  if (!fb::strictly_increasing(a.data.x)) {
    state.SkipWithError("tied abscissae in the data set");
    return false;
  }
  fb::ProgramStorage storage(a.data.size(), a.norder);
  const fb::FitRequest gcv{3, a.norder, 0.0};
  fb::enter(gcv, a.data.size(), a.fit);
  fb::smooth_program(a.data, gcv, a.fit, storage);
  if (a.fit.ier != 0) {
    state.SkipWithError(("the GCV fit failed, ier " + std::to_string(a.fit.ier)).c_str());
    return false;
  }
  return true;
}

// Both kinds of run aim at the DF of the same fit, so they differ in the path alone. The
// counters: the DF of the fit, the DF the step's fits reached, and how many results are NaN
// (the step rejected its fit: then the time is no measure of it).
template <auto Step>
void run(benchmark::State& state) {
  Analysis a(static_cast<int>(state.range(1)), static_cast<int>(state.range(0)));
  if (!analysis_for(state, a)) return;
  std::vector<double> out(a.data.x.size());
  double df = 0;
  for (auto _ : state) {
    df = Step(a, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  int nan_count = 0;
  for (double v : out) nan_count += std::isnan(v) ? 1 : 0;
  state.counters["fit_df"] = a.fit.df;
  state.counters["step_df"] = df;
  state.counters["nan"] = nan_count;
  if (nan_count != 0) state.SetLabel("rejected: no measure");
}

// The operators of the interval step in F at the GCV fit's SPAR, and their areas.
template <class F>
struct RowOperators {
  RowOperators(const Analysis& a)
      : n(a.data.size()),
        smoother(flexfit::smoother::state_space_smoother_size(n, a.norder)),
        smoother_scratch(flexfit::smoother::state_space_prepare_work_size(n, a.norder)),
        apply_scratch(flexfit::smoother::state_space_apply_work_size(n, a.norder)),
        estimate(flexfit::derivatives::estimate_operator_size(n, a.norder)),
        row(static_cast<std::size_t>(n)),
        result(static_cast<std::size_t>(n)),
        intervals(static_cast<std::size_t>(n)) {}
  bool form(const Analysis& a) {
    ops = {};
    return flexfit::derivatives::form<F>(ops, a.data.x, a.fit.spar, n, a.norder, a.data.w, smoother,
                                         smoother_scratch, estimate, intervals);
  }
  int n;
  std::vector<F> smoother, smoother_scratch, apply_scratch, estimate, row, result;
  std::vector<int> intervals;
  flexfit::derivatives::Operators<F> ops;
};

// Every kRowStride-th row of the operator in F, each with its bound and its sum V, as the step
// forms a row; the counter per_row is the time of one row.
constexpr int kRowStride = 20;

template <class F>
void rows(benchmark::State& state) {
  Analysis a(static_cast<int>(state.range(1)), static_cast<int>(state.range(0)));
  if (!analysis_for(state, a)) return;
  RowOperators<F> r(a);
  if (!r.form(a)) {
    state.SkipWithError("the operators cannot be formed");
    return;
  }
  int count = 0;
  for (auto _ : state) {
    count = 0;
    for (int j = 0; j < r.n; j += kRowStride, ++count) {
      F largest = 0;
      const F scale = flexfit::derivatives::operator_row<F>(
          r.ops, j, r.n, a.norder, a.data.w, r.row, r.result, r.apply_scratch, largest);
      const F sum = flexfit::derivatives::row_sum<F>(r.result, a.data.w, r.n);
      benchmark::DoNotOptimize(scale);
      benchmark::DoNotOptimize(sum);
    }
  }
  state.counters["per_row"] = benchmark::Counter(
      count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The forming of both operators in F, once per interval step.
template <class F>
void forms(benchmark::State& state) {
  Analysis a(static_cast<int>(state.range(1)), static_cast<int>(state.range(0)));
  if (!analysis_for(state, a)) return;
  RowOperators<F> r(a);
  bool usable = true;
  for (auto _ : state) {
    usable = r.form(a);
    benchmark::DoNotOptimize(r.smoother.data());
  }
  if (!usable) state.SetLabel("rejected: no measure");
}

// Each BM_ConfLimits is registered next to its BM_ConfLimitsDouble, so the pair runs back to back.
const bool registered = [] {
  for (int norder : {2, 4, 10}) {
    benchmark::RegisterBenchmark("BM_ConfLimits", run<conflimits_program>)
        ->Args({norder, 1000})
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ConfLimitsDouble", run<conflimits_double>)
        ->Args({norder, 1000})
        ->Unit(benchmark::kMillisecond);
  }
  // The rows and the forming in double, double-double, wide and deep, side by side.
  for (int norder : {4, 10}) {
    using flexfit::smoother::dd;
    using flexfit::smoother::deep;
    using flexfit::smoother::wide;
    benchmark::RegisterBenchmark("BM_RowsDouble", rows<double>)
        ->Args({norder, 1000})
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_RowsDD", rows<dd>)
        ->Args({norder, 1000})
        ->Unit(benchmark::kMillisecond);
    // A triple-double of three doubles, timed only.
    benchmark::RegisterBenchmark("BM_RowsTriple", rows<flexfit::smoother::td>)
        ->Args({norder, 1000})
        ->Unit(benchmark::kMillisecond);
#ifdef FLEXFIT_BENCH_QD
    // The qd library's quad-double, measured as a choice for the rows past double-double.
    benchmark::RegisterBenchmark("BM_RowsQuad", rows<flexfit::smoother::quad>)
        ->Args({norder, 1000})
        ->Unit(benchmark::kMillisecond);
#endif
    benchmark::RegisterBenchmark("BM_RowsWide", rows<wide>)
        ->Args({norder, 1000})
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_RowsDeep", rows<deep>)
        ->Args({norder, 1000})
        ->Unit(benchmark::kMillisecond);
    // A narrower MPFR type in deep's place, measured as a choice.
    benchmark::RegisterBenchmark("BM_RowsMpfr160", rows<flexfit::smoother::FixedMpfr<160>>)
        ->Args({norder, 1000})
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_FormDouble", forms<double>)
        ->Args({norder, 1000})
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_FormDD", forms<dd>)
        ->Args({norder, 1000})
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_FormTriple", forms<flexfit::smoother::td>)
        ->Args({norder, 1000})
        ->Unit(benchmark::kMillisecond);
#ifdef FLEXFIT_BENCH_QD
    benchmark::RegisterBenchmark("BM_FormQuad", forms<flexfit::smoother::quad>)
        ->Args({norder, 1000})
        ->Unit(benchmark::kMillisecond);
#endif
    benchmark::RegisterBenchmark("BM_FormWide", forms<wide>)
        ->Args({norder, 1000})
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_FormDeep", forms<deep>)
        ->Args({norder, 1000})
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
