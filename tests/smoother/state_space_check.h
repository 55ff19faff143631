// state_space_check.h - the state-space fit against the high-precision reference: data sets,
// one call, and the errors in the measure of the accuracy bounds.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "accuracy_check.h"
#include "numeric/wide_float.h"
#include "realistic_data.h"
#include "reference_chain.h"
#include "smoother/band/penal_band.h"
#include "smoother/band/rough_band.h"
#include "smoother/search/spar_search.h"
#include "smoother/smooth.h"
#include "smoother/state_space/state_space_fit.h"

namespace flexfit::smoother::testing {

using reference::PointSet;

// n points with gaps 1 +- 2e-5 (uniform), unit weights and a sine plus noise of sd about 0.1:
// as near equal spacing as the band builders' shortcut would take for equal (its tolerance is
// range * 1e-7), yet unequal.
inline PointSet nearly_equal_data(std::uint64_t seed, int n) {
  std::mt19937_64 g(seed);
  auto uniform = [&g] { return static_cast<double>(g() >> 11) * 0x1p-53; };
  PointSet s;
  double x = 0;
  for (int i = 0; i < n; ++i) {
    double e = 0;
    for (int k = 0; k < 4; ++k) e += uniform() - 0.5;
    s.x.push_back(x);
    s.y.push_back(std::sin(6.0 * x / n) + 0.3 * e);
    s.w.push_back(1);
    s.counts.push_back(1);
    x += 1 + 2e-5 * (2 * uniform() - 1);
  }
  s.label =
      "nearly equal gaps, seed " + std::to_string(seed) + ", " + std::to_string(n) + " points";
  return s;
}

// n points uniform on [0, 10] (sorted; gaps down to about 1e-5 at n = 1000), unit weights,
// y = sin x + 0.3 x plus noise of sd about 0.2: a few points stand far from their neighbours.
inline PointSet uniform_data(std::uint64_t seed, int n) {
  std::mt19937_64 g(seed);
  auto uniform = [&g] { return static_cast<double>(g() >> 11) * 0x1p-53; };
  PointSet s;
  for (int i = 0; i < n; ++i) s.x.push_back(10 * uniform());
  std::sort(s.x.begin(), s.x.end());
  for (double x : s.x) {
    double e = 0;
    for (int k = 0; k < 4; ++k) e += uniform() - 0.5;
    s.y.push_back(std::sin(x) + 0.3 * x + 0.7 * e);
    s.w.push_back(1);
    s.counts.push_back(1);
  }
  s.label = "uniform x, seed " + std::to_string(seed) + ", " + std::to_string(n) + " points";
  return s;
}

// The SPAR of search variable t, with the scale the search computes from the double bands.
using reference::spar_at;

// A value of the fit as a reference number, exactly (a wide value is the sum of three doubles).
template <class R>
R real_of(double v) {
  return R(v);
}
template <class R>
R real_of(wide v) {
  const double hi = static_cast<double>(v);
  const wide rest = v - hi;
  const double mid = static_cast<double>(rest);
  return R(hi) + R(mid) + R(static_cast<double>(rest - mid));
}

template <class F>
struct StateSpaceResult {
  std::vector<F> fitted, leverages;
  F gcv = 0, cv = 0, df = 0;
  int ier = 0;
};

template <class F>
StateSpaceResult<F> state_space(const PointSet& s, int m, double spar) {
  const int n = s.n();
  StateSpaceResult<F> r;
  r.fitted.assign(s.x.size(), F(0));
  r.leverages.assign(s.x.size(), F(0));
  std::vector<F> work(state_space_work_size(n, 1, m));
  state_space_fit<F>(n, 1, m, s.x, s.w, s.y, spar, r.fitted, r.leverages, r.gcv, r.cv, r.df, work,
                     r.ier);
  return r;
}

// The errors in the measure of the bounds: fitted values to the largest reference magnitude,
// leverages absolute, DF, GCV and CV relative.
struct FitErrors {
  double fit = 0, lev = 0, df = 0, gcv = 0, cv = 0;
  double worst() const { return std::max({fit, lev, df, gcv, cv}); }
};

template <class R, class F>
double relative_error(F value, const R& ref) {
  const R diff = abs(real_of<R>(value) - ref);
  return static_cast<double>(ref == 0 ? diff : diff / abs(ref));
}

template <class R, class F>
double error_to_largest(const std::vector<F>& v, const std::vector<R>& ref) {
  R big = 0, worst = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    big = std::max(big, R(abs(ref[i])));
    worst = std::max(worst, R(abs(real_of<R>(v[i]) - ref[i])));
  }
  return static_cast<double>(big == 0 ? worst : worst / big);
}

template <class R, class F>
FitErrors errors(const StateSpaceResult<F>& ours, const reference::FitOf<R>& ref) {
  FitErrors e;
  e.fit = error_to_largest(ours.fitted, ref.fitted);
  for (std::size_t i = 0; i < ours.leverages.size(); ++i)
    e.lev =
        std::max(e.lev, static_cast<double>(abs(real_of<R>(ours.leverages[i]) - ref.leverages[i])));
  e.df = relative_error(ours.df, ref.df);
  e.gcv = relative_error(ours.gcv, ref.gcv);
  e.cv = relative_error(ours.cv, ref.cv);
  return e;
}

// The same measure between two reference fits (how far apart two precisions are).
template <class R, class S>
FitErrors reference_gap(const reference::FitOf<R>& a, const reference::FitOf<S>& b) {
  FitErrors e;
  R big = 0, worst = 0;
  for (std::size_t i = 0; i < a.fitted.size(); ++i) {
    big = std::max(big, R(abs(a.fitted[i])));
    worst = std::max(worst, R(abs(a.fitted[i] - R(b.fitted[i]))));
    e.lev = std::max(e.lev, static_cast<double>(abs(a.leverages[i] - R(b.leverages[i]))));
  }
  e.fit = static_cast<double>(worst / big);
  auto rel = [](const R& x, const S& y) { return static_cast<double>(abs(x - R(y)) / abs(x)); };
  e.df = rel(a.df, b.df);
  e.gcv = rel(a.gcv, b.gcv);
  e.cv = rel(a.cv, b.cv);
  return e;
}

// The first t on the grid k * step at which DF is within 1e-6 m of m (from the double fit).
inline double polynomial_end(const PointSet& s, int m, double step) {
  for (double t = step;; t += step) {
    const StateSpaceResult<double> r = state_space<double>(s, m, spar_at(s, m, t));
    if (r.ier != 0 || r.df - m <= 1e-6 * m || t > 40) return t;
  }
}

}  // namespace flexfit::smoother::testing
