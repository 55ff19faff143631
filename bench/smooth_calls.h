// smooth_calls.h - the benchmarks' only calls into the smoother: the program's path and the double.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "bench_data.h"
#include "derivatives/estimates/fitderiv.h"
#include "smoother/search/spar_search.h"
#include "smoother/seed_smooth.h"
#include "smoother/smooth.h"

// Everything here follows the smoother's current interface; the benchmarks themselves only see
// FitRequest, FitOutcome and the storage types, so a new interface changes this file alone.
namespace flexfit::bench {

// One SMOOTH call as the dialogue asks for it: method 1 with the SPAR typed, methods 3 and 4
// with SPAR 0 on entry (the default start) and DF n - 2, re-use flag 0, largest DF n.
struct FitRequest {
  int method = 3;
  int norder = 2;
  double spar = 0;
};

struct FitOutcome {
  explicit FitOutcome(int n)
      : fitted(static_cast<std::size_t>(n)), leverages(static_cast<std::size_t>(n)) {}
  std::vector<double> fitted, leverages;
  double gcv = 0, cv = 0, df = 0, spar = 0;
  int ier = 0;
};

// The entry values the dialogue passes, set afresh before every call.
inline void enter(const FitRequest& r, int n, FitOutcome& f) {
  f.spar = r.method == 1 ? r.spar : 0.0;
  f.df = static_cast<double>(n - 2);
  f.ier = 0;
}

// The program's storage for a fit and the derivative step after it, sized once.
struct ProgramStorage {
  ProgramStorage(int n, int norder)
      : work(std::max(smoother::smooth_work_size(n, norder),
                      derivatives::fitderiv_work_size(n, norder))),
        state_space(smoother::state_space_work_size(n, 1, norder)),
        wide_area(derivatives::fitderiv_wide_size(n, norder, 1)),
        deep_area(smoother::smooth_deep_size(n, norder, 1)) {}
  std::vector<double> work, state_space;
  std::vector<smoother::wide> wide_area;
  std::vector<smoother::deep> deep_area;
  smoother::WideMark mark{};
};

// The original double procedure needs the double work area only.
struct DoubleStorage {
  DoubleStorage(int n, int norder) : work(smoother::smooth_work_size(n, norder)) {}
  std::vector<double> work;
};

// The call as the program makes it.
inline void smooth_program(const BenchData& d, const FitRequest& r, FitOutcome& f,
                           ProgramStorage& s) {
  const int n = d.size();
  smoother::SMOOTH(n, 1, r.norder, d.x, d.w, d.y, f.fitted, f.leverages, f.gcv, f.cv, f.df, f.spar,
                   static_cast<double>(n), s.work, r.method, 0, f.ier,
                   smoother::SmoothArea{s.state_space, s.wide_area, s.deep_area, s.mark});
}

// The same call made wholly by the seed's double procedure (the program before its wide path).
inline void smooth_double(const BenchData& d, const FitRequest& r, FitOutcome& f,
                          DoubleStorage& s) {
  const int n = d.size();
  smoother::seed_smooth(n, 1, r.norder, d.x, d.w, d.y, f.fitted, f.leverages, f.gcv, f.cv, f.df,
                        f.spar, static_cast<double>(n), s.work, r.method, 0, f.ier);
}

// The derivative step of order NORDER - 2 at the data, after smooth_program's fit f, as the
// dialogue makes it; returns its ier.
inline int derive_program(const BenchData& d, int norder, const FitOutcome& f,
                          std::vector<double>& deriv, ProgramStorage& s) {
  const int n = d.size();
  int ier = 0;
  derivatives::FITDERIV(n, n, 1, norder, norder - 2, d.x, f.fitted, d.x, deriv, s.work, ier,
                        s.wide_area, s.deep_area, s.mark);
  return ier;
}

// The returned fit made again in F by the state-space form at spar, and the derivative step of
// order NORDER - 2 at the data continuing from it in F: what SMOOTH and FITDERIV add after the
// search where the step needs fitted values beyond double (F wide or deep).
template <class F>
struct FinalFit {
  FinalFit(int n, int norder)
      : fitted(static_cast<std::size_t>(n)),
        leverages(static_cast<std::size_t>(n)),
        work(std::max(smoother::state_space_work_size(n, 1, norder),
                      derivatives::fitderiv_work_size(n, norder))),
        deriv(static_cast<std::size_t>(n)) {}
  std::vector<F> fitted, leverages, work;
  std::vector<double> deriv;
};

template <class F>
inline int final_fit_and_derive(const BenchData& d, int norder, double spar, FinalFit<F>& s) {
  const int n = d.size();
  F gcv = 0, cv = 0, df = 0;
  int ier = 0;
  smoother::state_space_fit<F>(n, 1, norder, d.x, d.w, d.y, spar, s.fitted, s.leverages, gcv, cv,
                               df, s.work, ier);
  if (ier != 0) return ier;
  derivatives::FITDERIV<F, double>(n, n, 1, norder, norder - 2, d.x, std::span<const F>(s.fitted),
                                   d.x, s.deriv, s.work, ier);
  return ier;
}

// The SPAR search's scale r, so that method 1 can be given the SPAR of a chosen t.
inline double search_scale(const BenchData& d, int norder) {
  const int n = d.size();
  std::vector<double> work(smoother::smooth_work_size(n, norder));
  const bool equal = smoother::exactly_equal_spacing(n, d.x);
  smoother::ROUGHBAND<double>(n, n - norder, norder, d.x, work, equal);
  smoother::PENALBAND<double>(n, norder, d.x, d.w, work, equal);
  return smoother::spar_scale<double>(n, norder, work);
}

}  // namespace flexfit::bench
