// spline_bench.cpp - the fitted spline's own derivative and its limits, as library calls, beside
// the fit alone: each pair in one run, so that their ratios can be read.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "bench_data.h"
#include "flexfit/flexfit.h"
#include "smooth_calls.h"
#include "smoother/search/search_range.h"

namespace {

namespace fb = flexfit::bench;

constexpr double kFixedT = 2.5;  // the search variable of the fits' SPAR
constexpr double kT = 2.0;       // limits at -/+ 2 standard errors
constexpr int kDerivative = 1;

struct Setup {
  explicit Setup(const benchmark::State& state)
      : norder(static_cast<int>(state.range(0))),
        data(fb::make_bench_data(static_cast<int>(state.range(1)))) {
    options.method = flexfit::Method::spar;
    options.norder = norder;
    options.spar =
        fb::search_scale(data, norder) * std::exp(flexfit::smoother::kSparRate * (6 * kFixedT - 2));
  }
  int norder;
  fb::BenchData data;
  flexfit::Options options;
};

void count(benchmark::State& state, const flexfit::Fit& fit, std::size_t points) {
  state.counters["df"] = fit.df;
  state.counters["per_point"] = benchmark::Counter(
      static_cast<double>(points),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The fit alone: one smooth call at the fixed SPAR.
void fit_alone(benchmark::State& state) {
  Setup s(state);
  flexfit::Fit fit;
  for (auto _ : state) {
    fit = flexfit::smooth(s.data.x, s.data.y, s.options);
    benchmark::DoNotOptimize(fit.fitted.data());
  }
  count(state, fit, fit.x.size());
}

// The fit with the spline's first derivative and its sampling limits: one smooth call.
void spline_limits(benchmark::State& state) {
  Setup s(state);
  s.options.estimate = flexfit::Estimate::spline;
  s.options.derivative = kDerivative;
  s.options.t = kT;
  flexfit::Fit fit;
  for (auto _ : state) {
    fit = flexfit::smooth(s.data.x, s.data.y, s.options);
    benchmark::DoNotOptimize(fit.lower.data());
  }
  count(state, fit, fit.x.size());
}

// The fit, then the first derivative with its posterior limits at the points by evaluate.
void spline_limits_bayes(benchmark::State& state) {
  Setup s(state);
  flexfit::EvaluateOptions e;
  e.derivative = kDerivative;
  e.t = kT;
  e.band = flexfit::Band::bayesian;
  flexfit::Fit fit;
  for (auto _ : state) {
    fit = flexfit::smooth(s.data.x, s.data.y, s.options);
    const flexfit::Evaluation at = flexfit::evaluate(fit, fit.x, e);
    benchmark::DoNotOptimize(at.lower.data());
  }
  count(state, fit, fit.x.size());
}

// evaluate with sampling limits at 10 n points spread over the data's range (the fit made
// once, outside the timing).
void evaluate_many(benchmark::State& state) {
  Setup s(state);
  const flexfit::Fit fit = flexfit::smooth(s.data.x, s.data.y, s.options);
  const std::size_t m = 10 * fit.x.size();
  std::vector<double> at(m);
  for (std::size_t i = 0; i < m; ++i) at[i] = 10.0 * (static_cast<double>(i) + 0.5) / m;
  flexfit::EvaluateOptions e;
  e.derivative = kDerivative;
  e.t = kT;
  for (auto _ : state) {
    const flexfit::Evaluation values = flexfit::evaluate(fit, at, e);
    benchmark::DoNotOptimize(values.lower.data());
  }
  count(state, fit, m);
}

const bool registered = [] {
  for (int norder : {2, 4, 10}) {
    for (int n : {1000, 10000, 100000}) {
      benchmark::RegisterBenchmark("BM_Fit/1", fit_alone)
          ->Args({norder, n})
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark("BM_SplineLimits", spline_limits)
          ->Args({norder, n})
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark("BM_SplineLimitsBayes", spline_limits_bayes)
          ->Args({norder, n})
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark("BM_Evaluate", evaluate_many)
          ->Args({norder, n})
          ->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
