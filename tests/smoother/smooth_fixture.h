// smooth_fixture.h - data sets and a one-call wrapper around SMOOTH for the smoother tests.
#pragma once

#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "numeric/work_area.h"
#include "smoother/search/spar_search.h"
#include "smoother/seed_smooth.h"
#include "smoother/smooth.h"

namespace flexfit::smoother::testing {

struct Data {
  std::vector<double> x, w, y;
  int n() const { return static_cast<int>(x.size()); }
};

// Unequally spaced abscissae, weights 1..3, a smooth curve plus fixed pseudo-noise.
inline Data noisy_data(int n, unsigned seed = 1) {
  Data d;
  unsigned s = seed;
  auto noise = [&s]() {  // small LCG: the same numbers on every platform
    s = s * 1103515245u + 12345u;
    return static_cast<double>((s >> 8) & 0xFFFF) / 65536.0 - 0.5;
  };
  for (int i = 0; i < n; ++i) {
    d.x.push_back(i + 0.35 * std::sin(1.3 * i));
    d.w.push_back(1.0 + (i * 5 % 3));
    d.y.push_back(std::sin(d.x.back() / 4.0) + 0.3 * noise());
  }
  return d;
}

// Pairs of abscissae 1e-8 apart: at NORDER 10 the penalty band is singular even in wide, so a
// large SPAR fails on both paths.
inline Data close_pairs(int n) {
  Data d = noisy_data(n);
  for (int i = 0; i < n; ++i) d.x[i] = (i / 2) + (i % 2) * 1e-8;
  return d;
}

constexpr double kUnset = -777.0;  // entry value of every output, to see what was written

struct Result {
  std::vector<double> fitted, leverages, work;
  WideMark mark{};
  double gcv = kUnset, cv = kUnset, df = kUnset, spar = kUnset;
  int ier = 0;
};

struct Call {
  int norder = 2, method = 1, nvar = 1, reuse = 0, ier = 0;
  bool seed = false;  // the seed's double smoother (seed_smooth.h) in place of SMOOTH
  double spar = 0, df = kUnset;
  double largest_df = -1;  // -1: n
};

inline Result run(const Data& d, const Call& c, std::vector<double>* work = nullptr) {
  const int n = d.n();
  Result r;
  r.fitted.assign(static_cast<size_t>(n) * c.nvar, kUnset);
  r.leverages.assign(n, kUnset);
  std::vector<double> own;
  std::vector<double>& wk = work ? *work : own;
  const std::size_t size = std::max<std::size_t>(1, smooth_work_size(n, c.norder));
  if (wk.size() < size) wk.assign(size, 0.0);
  std::vector<double> y = d.y;
  if (c.nvar > 1)
    for (int j = 1; j < c.nvar; ++j) y.insert(y.end(), d.y.begin(), d.y.end());
  r.spar = c.spar;
  r.df = c.df;
  r.ier = c.ier;
  const bool valid_sizes = n > c.norder && c.norder >= 0 && c.nvar >= 1;
  std::vector<double> state_space(valid_sizes ? state_space_work_size(n, c.nvar, c.norder) : 1);
  std::vector<wide> area(valid_sizes ? smooth_wide_size(n, c.norder, c.nvar) : 1);
  std::vector<deep> deep_area(valid_sizes ? smooth_deep_size(n, c.norder, c.nvar) : 1);
  const double largest = c.largest_df < 0 ? n : c.largest_df;
  if (c.seed) {
    seed_smooth(n, c.nvar, c.norder, d.x, d.w, y, r.fitted, r.leverages, r.gcv, r.cv, r.df, r.spar,
                largest, wk, c.method, c.reuse, r.ier);
  } else {
    SMOOTH(n, c.nvar, c.norder, d.x, d.w, y, r.fitted, r.leverages, r.gcv, r.cv, r.df, r.spar,
           largest, wk, c.method, c.reuse, r.ier, SmoothArea{state_space, area, deep_area, r.mark});
  }
  r.work = wk;
  return r;
}

// SPAR scale of the search, from the diagonals of the two bands in a work area.
inline double spar_scale(const std::vector<double>& work, int n, int m) {
  const WorkRegions g = work_regions(n, m);
  double a = 0, b = 0;
  for (int i = 0; i < n - m; ++i) a += work[g.rough + i];
  for (int i = 0; i < n - m; ++i) b += work[g.penalty + i];
  return a / b;
}

// SPAR scale of the search for the data set, from a method-1 fit's work area.
inline double scale_of(const Data& d, int m) {
  Call c;
  c.norder = m, c.spar = 1.0;
  return spar_scale(run(d, c).work, d.n(), m);
}

// The search variable t of a SPAR, and back.
inline double t_of_spar(double spar, double scale) {
  return (std::log(spar / scale) / kSparRate + 2.0) / 6.0;
}
inline double spar_of_t(double t, double scale) {
  return scale * std::exp(kSparRate * (6 * t - 2));
}

}  // namespace flexfit::smoother::testing
